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
    virtual void startDetached(const ToolCommand& command) = 0;
    virtual void openInBrowser(const std::filesystem::path& file) = 0;
};

// The desktop's volume control in its playback or recording view:
// pavucontrol on its output or input devices tab, else alsamixer in a
// terminal. Nothing when neither is installed.
std::optional<ToolCommand> volumeControlCommand(bool recording,
                                                const std::function<bool(const std::string&)>& isInstalled);

// manual/index.html of the working directory, else the one installed beside
// the program (PREFIX/share/doc/pingvale/manual for PREFIX/bin); nothing when
// neither exists.
std::optional<std::filesystem::path> manualPath(const std::filesystem::path& workingDir,
                                                const std::filesystem::path& programDir);

// Where the install puts the manual, relative to the prefix.
inline constexpr const char* installedManualDir = PINGVALE_MANUAL_DIR;

// Starts programs detached (QProcess) and opens files with xdg-open.
class DesktopToolLauncher : public ToolLauncher {
public:
    bool isInstalled(const std::string& program) override;
    void startDetached(const ToolCommand& command) override;
    void openInBrowser(const std::filesystem::path& file) override;
};

// Records what would have been started; programs in `installed` count as
// present.
class RecordingToolLauncher : public ToolLauncher {
public:
    std::vector<std::string> installed;
    std::vector<ToolCommand> started;
    std::vector<std::filesystem::path> opened;

    bool isInstalled(const std::string& program) override;
    void startDetached(const ToolCommand& command) override { started.push_back(command); }
    void openInBrowser(const std::filesystem::path& file) override { opened.push_back(file); }
};
