// Menu 129. The shortcut texts after "\t" are only shown; the keys
// themselves are served by the hotkeys.
#include "app/main_window.h"
#include "app/menu_bar_fit.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// One row of a menu list: the command number and its label, in which "&" marks the mnemonic
// letter.
struct MenuItem {
    int id;  // 0: separator
    const char* text;
};

// A separator is added and returned but not recorded. Any other row becomes an action named "cmd"
// plus its id (id 7 gives "cmd7") and is recorded in `commands` under that id, replacing any
// action kept there before. The label is copied into a QString here, so the caller's text need not
// outlive the call.
QAction* addItem(QMenu* menu, const MenuItem& item, std::map<int, QAction*>& commands) {
    if (item.id == 0) return menu->addSeparator();
    QAction* a = menu->addAction(QString::fromUtf8(item.text));
    a->setObjectName(QString("cmd%1").arg(item.id));
    commands[item.id] = a;
    return a;
}

}  // namespace

void CMainDlg::buildMenu() {
    QMenuBar* bar = menuBar();
    // With the native bar off, Qt draws the bar inside the window, where the corner widget and the
    // fitting style set below act on it.
    bar->setNativeMenuBar(false);

    QMenu* file = bar->addMenu("&File");
    // The rows appear in the menu in this order, with the two zero ids as the separators.
    for (const MenuItem& item : std::initializer_list<MenuItem>{
             {cmd(Cmd::Open), "&Open\tCtrl+O"},
             {cmd(Cmd::SaveAs), "&Save As...\tCtrl+S"},
             {0, ""},
             {cmd(Cmd::Options), "O&ptions...\tCtrl+P"},
             {cmd(Cmd::Colors), "Colors...\tCtrl+C"},
             {cmd(Cmd::DecodeSettings), "Decode...\tCtrl+D"},
             {cmd(Cmd::Mixer), "Mixer...\tCtrl+I"},
             {0, ""},
             {cmd(Cmd::Exit), "E&xit\tAlt+X"},
         }) {
        addItem(file, item, commands_);
    }

    QMenu* buffer = bar->addMenu("&Buffer");
    addItem(buffer, {cmd(Cmd::ClearAll), "&Clear All\tCtrl+DEL"}, commands_);
    buffer->addSeparator();
    addItem(buffer, {cmd(Cmd::ClearMain), "Clear Main"}, commands_);
    // Builds "Clear Buf01" to "Clear Buf10": only n below 10 gets a leading zero, so n=3 gives
    // "Clear Buf03" and n=10 gives "Clear Buf10". The id is ClearBuf01's plus n-1, so the ten
    // commands need consecutive numbers starting there.
    for (int n = 1; n <= 10; ++n) {
        const std::string text = "Clear Buf" + std::string(n < 10 ? "0" : "") + std::to_string(n);
        addItem(buffer, {cmd(Cmd::ClearBuf01) + n - 1, text.c_str()}, commands_);
    }
    buffer->addSeparator();
    addItem(buffer, {cmd(Cmd::ChangeVolume), "Change Volume\tCtrl+V"}, commands_);

    QMenu* tools = bar->addMenu("Too&ls");
    addItem(tools, {cmd(Cmd::PlaybackMixer), "Playback mixer\tCtrl+M"}, commands_);
    addItem(tools, {cmd(Cmd::RecordingMixer), "Recording mixer\tCtrl+R"}, commands_);
    tools->addSeparator();
    addItem(tools, {cmd(Cmd::Pings), "Pings...\tCtrl+F"}, commands_);
    addItem(tools, {cmd(Cmd::CopyBoard), "Copy board..."}, commands_);
    tools->addSeparator();
    // Kept in the settings (ClockUtc): the clock, the periods and the Pings list's times.
    view_.clockUtc = tools->addAction("Clock in UTC");
    view_.clockUtc->setObjectName("clockUtc");
    view_.clockUtc->setCheckable(true);
    // The clock toggle is not recorded in commands_. Its handler stores the check state as 1 or 0
    // in ClockUtc, then calls secondTick(0) and gives the focus back.
    connect(view_.clockUtc, &QAction::triggered, this, [this](bool on) {
        state_.settings.ClockUtc = on ? 1 : 0;
        secondTick(0);
        returnFocus();
    });

    // Decode is an action placed directly on the bar, not a menu. It is recorded by hand under its
    // command id, under the same naming as addItem.
    QAction* decode = bar->addAction("&Decode");
    decode->setObjectName(QString("cmd%1").arg(cmd(Cmd::DecodeMenu)));
    commands_[cmd(Cmd::DecodeMenu)] = decode;
    // The result item is disabled and starts as a single space. It is the action the fitting style
    // below measures and, when it is too wide, squeezes.
    QAction* result = bar->addAction(" ");
    result->setObjectName(QString("cmd%1").arg(cmd(Cmd::DecodeResult)));
    result->setEnabled(false);
    commands_[cmd(Cmd::DecodeResult)] = result;

    // Help stands at the right end of the menu bar.
    auto* helpBar = new QMenuBar(bar);
    // The Help bar is a child of the main bar and also non-native, so it can sit in the main bar's
    // top-right corner.
    helpBar->setNativeMenuBar(false);
    QMenu* help = helpBar->addMenu("&Help");
    addItem(help, {cmd(Cmd::Manual), "Pingvale 2000 Manual"}, commands_);
    addItem(help, {cmd(Cmd::About), "About Pingvale"}, commands_);
    bar->setCornerWidget(helpBar, Qt::TopRightCorner);
    // A long decode text stays in the row instead of behind the "»" button.
    bar->setStyle(new MenuBarFitStyle(*bar, *result));

    // Exit calls shutdown(1), which keeps the text being edited and saves the settings before
    // closing.
    connect(menuCommand(Cmd::Exit), &QAction::triggered, this, [this] { shutdown(1); });
    connect(menuCommand(Cmd::About), &QAction::triggered, this, &CMainDlg::OnAbout);
}
