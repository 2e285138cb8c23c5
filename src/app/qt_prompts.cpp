/*
 * Implements Prompts with Qt modal dialogs, each run with exec() and parented to parent_. The two
 * file dialogs share one helper, and colours are converted between the setting's packed integer
 * and QColor.
 */
#include "app/qt_prompts.h"
#include "app/exit_dialog.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

void QtPrompts::message(const std::string& text, const std::string& caption, const std::string& detail) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, parent_);
    // The system's reason is read in the box itself, below the program's text.
    if (!detail.empty()) box.setInformativeText(QString::fromStdString(detail));
    box.exec();
}

bool QtPrompts::confirmExit() {
    // Only an accepted exit dialog counts as yes; closing it any other way is no.
    CExitDlg dialog(parent_);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

const char* const waveFiles = "Wave files (*.wav *.WAV)";
// What Open reads through libsndfile besides 8-bit WAV files.
const char* const soundFiles =
    "Sound files (*.wav *.WAV *.flac *.FLAC *.ogg *.OGG *.oga *.opus *.mp3 *.MP3 *.aif *.aiff *.AIF *.AIFF "
    "*.au *.caf *.w64)";

// Open gets the sound-file filter first, then WAV, then all files. Save gets only WAV and all
// files.
std::optional<std::string> askForWavFile(QWidget* parent, QFileDialog::AcceptMode mode,
                                         const std::string& folder, const std::string& suggestion) {
    const bool open = mode == QFileDialog::AcceptOpen;
    QFileDialog dialog(parent, open ? "Open" : "Save As");
    dialog.setAcceptMode(mode);
    // Open accepts only an existing file. Save accepts any name.
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Save As writes only WAV files.
    dialog.setNameFilters(open ? QStringList{soundFiles, waveFiles, "All Files (*)"}
                               : QStringList{waveFiles, "All Files (*)"});
    // The default suffix is added to a name typed without one, so "log" becomes "log.wav".
    dialog.setDefaultSuffix("wav");
    dialog.setDirectory(QString::fromStdString(folder));
    if (!suggestion.empty()) dialog.selectFile(QString::fromStdString(suggestion));
    // Cancel, or an accept with no file selected, gives nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString();
}

}  // namespace

std::optional<std::string> QtPrompts::openFileName(const std::string& folder) {
    return askForWavFile(parent_, QFileDialog::AcceptOpen, folder, {});
}

std::optional<std::string> QtPrompts::saveFileName(const std::string& folder, const std::string& suggestion) {
    // The dialog itself asks before an existing file is overwritten.
    return askForWavFile(parent_, QFileDialog::AcceptSave, folder, suggestion);
}

std::optional<int32_t> QtPrompts::chooseColor(int32_t current) {
    // Unpacks the lowest byte as red, the next as green and the third as blue, so 0x00336699 opens
    // as red 0x99, green 0x66, blue 0x33. Working in unsigned keeps the shifts free of sign
    // extension, and the top byte is ignored.
    const auto v = static_cast<uint32_t>(current);
    QColorDialog dialog(QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff), parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QColor c = dialog.selectedColor();
    // Packs the chosen colour back in the same byte order with the top byte zero, so the result is
    // never negative.
    return static_cast<int32_t>(static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
                                static_cast<uint32_t>(c.blue()) << 16);
}
