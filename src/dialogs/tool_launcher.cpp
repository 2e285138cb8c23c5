/*
 * Chooses which desktop programs to start, taking the installed test as a function so that any
 * launcher's isInstalled can serve. DesktopToolLauncher looks programs up on PATH and starts them
 * detached, while RecordingToolLauncher only notes the commands.
 */
#include "dialogs/tool_launcher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>

std::optional<ToolCommand> volumeControlCommand(bool recording, const IsInstalled& isInstalled) {
    // pavucontrol's tabs: 3 output devices, 4 input devices.
    if (isInstalled("pavucontrol")) return ToolCommand{"pavucontrol", {recording ? "--tab=4" : "--tab=3"}};
    // alsamixer is offered only when x-terminal-emulator is there to run it; -V opens its capture
    // or playback view.
    if (isInstalled("alsamixer") && isInstalled("x-terminal-emulator"))
        return ToolCommand{"x-terminal-emulator",
                           {"-e", "alsamixer", "-V", recording ? "capture" : "playback"}};
    return std::nullopt;
}

std::string volumeControlMissing(const IsInstalled& isInstalled) {
    if (isInstalled("alsamixer")) return "alsamixer needs a terminal: install pavucontrol or xterm.";
    return "No volume control program found: install pavucontrol or alsa-utils.";
}

std::optional<ToolCommand> browserCommand(const std::filesystem::path& page, const IsInstalled& isInstalled) {
    for (const char* opener : {"xdg-open", "x-www-browser"}) {
        if (isInstalled(opener)) return ToolCommand{opener, {page.string()}};
    }
    return std::nullopt;
}

std::string cannotStartMessage(const ToolCommand& command) { return "Cannot start " + command.program + "."; }

// The working directory's copy wins; with an empty programDir only that copy is looked for. For
// /usr/bin the installed copy is sought under /usr joined with installedManualDir. Errors from the
// checks count as a missing file.
std::optional<std::filesystem::path> manualPath(const std::filesystem::path& workingDir,
                                                const std::filesystem::path& programDir) {
    std::error_code ignored;
    const std::filesystem::path own = workingDir / "manual" / "index.html";
    if (std::filesystem::is_regular_file(own, ignored)) return own;
    if (programDir.empty()) return std::nullopt;
    const std::filesystem::path installed = programDir.parent_path() / installedManualDir / "index.html";
    if (std::filesystem::is_regular_file(installed, ignored)) return installed;
    return std::nullopt;
}

bool DesktopToolLauncher::isInstalled(const std::string& program) {
    // findExecutable searches PATH; an empty result means the program was not found.
    return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

bool DesktopToolLauncher::startDetached(const ToolCommand& command) {
    QStringList arguments;
    for (const std::string& a : command.arguments) arguments << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(command.program), arguments);
}

bool RecordingToolLauncher::isInstalled(const std::string& program) {
    return std::find(installed.begin(), installed.end(), program) != installed.end();
}

bool RecordingToolLauncher::startDetached(const ToolCommand& command) {
    // With starts false the command is not recorded and false is returned, as for a program that
    // would not start.
    if (!starts) return false;
    started.push_back(command);
    return true;
}
