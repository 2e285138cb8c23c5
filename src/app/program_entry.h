#pragma once

#include <filesystem>
#include <functional>

class AudioBackend;
class Prompts;
class CMainDlg;

// Exit status of a run that ended before the window was ever used: a second
// copy refused, or a start-up that ended on a failure.
inline constexpr int startFailedStatus = 1;

// The program in `workingDir`: one copy per directory, then the main window
// until it closes. `windowMade` sees the window before its start-up runs (the
// real prompts take it as their parent; the real devices are set on it). Returns the process's exit status.
int runPingvale(const std::filesystem::path& workingDir, Prompts& prompts, AudioBackend& audio,
                const std::function<void(CMainDlg&)>& windowMade = {});

// `runPingvale` on the real sound card, serial port, rig, clock status,
// mixer, tools and dialogs; `alsoOnWindow` sees the window once they are set on it.
int runWithRealDevices(const std::filesystem::path& workingDir,
                       const std::function<void(CMainDlg&)>& alsoOnWindow = {});
