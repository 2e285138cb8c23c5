// Pictures for the manual: the main window whose clock is not synchronised,
// and the Radio dialog talking to a rig: station_pictures <folder>. Run it on
// a display (for example under xvfb-run); the clock, rig and devices are
// made up, and it keeps no settings and touches no sound card.
#include "app/clock_health_watch.h"
#include "app/fake_clock_status.h"
#include "app/main_window.h"
#include "dialogs/picture_station.h"
#include "dialogs/radio_dialog.h"
#include "transmit/fake_rig_control.h"
#include "transmit/rig_controller.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>

namespace {

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// A USB serial port and a CM108 sound card, as /sys shows them.
void makeDevices(const TempDir& dir) {
    std::filesystem::create_directories(dir / "tty" / "ttyUSB0");
    std::filesystem::create_directories(dir / "hidraw" / "hidraw0" / "device");
    writeFile(dir / "hidraw" / "hidraw0" / "device" / "uevent",
              "HID_ID=0003:00000D8C:0000013C\nHID_NAME=C-Media Electronics Inc. USB PnP Sound Device\n");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::optional<QString> folder = pictureFolder(argc, argv, "station_pictures");
    if (!folder) return 2;
    PictureStation station([](Settings& s) {
        s.RigModel = netRigctlModel;
        s.RigPort = "localhost:4532";
        s.PttMethod = static_cast<int32_t>(PttKeying::Cat);
    });
    const TempDir& dir = station.dir;
    makeDevices(dir);

    FakeClockStatus unsynchronised;
    unsynchronised.health = ClockHealth{false, 16.0};
    CMainDlg window(station.state, station.prompts, station.audio);
    window.setSerialPortRoot(dir / "tty");
    window.rig().setRigControl(std::make_unique<FakeRigControl>());
    window.rig().setHidrawClassRoot(dir / "hidraw");
    window.clockHealth().setStatus(unsynchronised);
    window.setClockSource([] {
        LocalTime t;
        t.year = 2024;
        t.month = 8;
        t.day = 12;
        t.hour = 21;
        t.minute = 47;
        t.second = 15;
        t.weekday = 1;
        return t;
    });
    if (!window.OnInitDialog()) return 1;
    window.show();
    settle(2500);  // the rig's dial reaches the title
    bool saved = window.grab().save(*folder + "/clock-not-synced.png");

    window.setModalRunner([&](QDialog& d) {
        if (auto* radio = qobject_cast<CRadioDlg*>(&d)) {
            radio->show();
            settle(1500);
            saved = radio->grab().save(*folder + "/radio.png") && saved;
            return int(QDialog::Rejected);
        }
        d.findChild<QAbstractButton*>(QString("ctl%1").arg(ctl(RadioCtl::OpenRadio)))->click();
        return int(QDialog::Rejected);
    });
    window.menuCommand(Cmd::Options)->trigger();
    window.shutdown(0);
    return saved ? 0 : 1;
}
