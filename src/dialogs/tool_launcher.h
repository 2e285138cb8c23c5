#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A program to start: its name and its arguments, handed over as a list so
// that no shell ever reads them.
struct ToolCommand {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const ToolCommand&) const = default;
};

// Starts other programs for the operator and returns at once.
class ToolLauncher {
public:
    virtual ~ToolLauncher() = default;
    virtual bool isInstalled(const std::string& program) = 0;
    // False when the program could not be started.
    virtual bool startDetached(const ToolCommand& command) = 0;
};

using IsInstalled = std::function<bool(const std::string&)>;

// The desktop's volume control in its playback or recording view:
// pavucontrol on its output or input devices tab, else alsamixer in a
// terminal. Nothing when neither is installed.
std::optional<ToolCommand> volumeControlCommand(bool recording, const IsInstalled& isInstalled);

// When there is no volume control: what is missing and which Debian
// package brings it.
std::string volumeControlMissing(const IsInstalled& isInstalled);

// Opens `page` in the desktop's browser: xdg-open, else the system's
// x-www-browser. Nothing when neither is installed.
std::optional<ToolCommand> browserCommand(const std::filesystem::path& page, const IsInstalled& isInstalled);
inline constexpr const char* noBrowserMessage = "No web browser found: install a web browser or xdg-utils.";

// When an installed program would not start.
std::string cannotStartMessage(const ToolCommand& command);

// manual/index.html of the working directory, else the one installed beside
// the program (PREFIX/share/doc/pingvale/manual for PREFIX/bin); nothing when
// neither exists.
std::optional<std::filesystem::path> manualPath(const std::filesystem::path& workingDir,
                                                const std::filesystem::path& programDir);

// Where the install puts the manual, relative to the prefix.
inline constexpr const char* installedManualDir = PINGVALE_MANUAL_DIR;

// Starts programs detached (QProcess), found on PATH.
class DesktopToolLauncher : public ToolLauncher {
public:
    bool isInstalled(const std::string& program) override;
    bool startDetached(const ToolCommand& command) override;
};

// Records what would have been started; programs in `installed` count as
// present, and start unless `starts` is false.
class RecordingToolLauncher : public ToolLauncher {
public:
    std::vector<std::string> installed;
    bool starts = true;
    std::vector<ToolCommand> started;

    bool isInstalled(const std::string& program) override;
    bool startDetached(const ToolCommand& command) override;
};
