#pragma once

#include "app/settings_file.h"
#include "support/main_window_fixture.h"
#include "transmit/fake_serial_lines.h"

#include <QApplication>
#include <QLineEdit>
#include <functional>
#include <vector>

// The main window with fake PTT lines and its waits recorded instead of slept.
class TransmitWindowTest : public MainWindowTest {
protected:
    // The window goes first: its shutdown lowers the fake lines.
    ~TransmitWindowTest() override {
        if (window && !window->hasShutDown()) window->shutdown(0);
    }

    // Starts with a settings file of `change` applied to small test settings.
    bool startWith(const std::function<void(Settings&)>& change = {}) {
        Settings s;
        setDefaultSettingValues(s, dir.path().string());
        s.SampleRate = 8000;
        s.Period = 10;
        s.FullDuplex = 1;
        s.TXDelay = 250;
        s.TX[0] = "%T DE %M <";
        s.TX[1] = "%T %R%R <";
        s.TX[2] = "CQ DE %M <";
        s.TX[3] = "R <";
        s.TX[4] = "%T TU <";
        s.TX[5] = "QRZ <";
        for (int n = 0; n < 6; ++n) s.TC[n] = "CUSTOM " + std::to_string(n + 1) + " <";
        if (change) change(s);
        writeFile(dir / "pingvale.ini", formatSettingsFile(s));
        window->setSerialLines(serial);
        window->setSleepFunction([this](int ms) {
            if (onSleep) onSleep(ms);
            sleeps.push_back(ms);
        });
        return start();
    }

    // The edits need an active window for their focus changes.
    bool activate() {
        QApplication::setActiveWindow(window.get());
        return QApplication::activeWindow() == window.get();
    }

    QLineEdit* edit(Ctl id) const { return qobject_cast<QLineEdit*>(window->control(id)); }
    static Ctl txBox(int n) { return static_cast<Ctl>(ctl(Ctl::TxText1) + n - 1); }
    static Ctl sendButton(int n) { return static_cast<Ctl>(ctl(Ctl::Send1) + n - 1); }
    static Ctl autoSendBox(int n) { return static_cast<Ctl>(ctl(Ctl::AutoSend1) + n - 1); }

    // Types into an edit as the operator would, then moves the focus away.
    void typeAndLeave(Ctl id, const QString& text) {
        edit(id)->setFocus(Qt::MouseFocusReason);
        edit(id)->selectAll();
        edit(id)->insert(text);
        window->control(Ctl::ViewLabel)->setFocus(Qt::MouseFocusReason);
    }

    // What the fake lines went through.
    int linesRaised() const { return count(true); }
    int linesLowered() const { return count(false); }
    std::string lastRaisedPort() const {
        for (auto c = serial.calls.rbegin(); c != serial.calls.rend(); ++c)
            if (c->kind == FakeSerialLines::Call::Raise) return c->port;
        return {};
    }
    void failPort(const std::string& port, const std::string& reason = "No such file or directory") {
        serial.failingPorts[port] = reason;
    }

    FakeSerialLines serial;
    std::vector<int> sleeps;           // every wait of the window thread, in ms
    std::function<void(int)> onSleep;  // looks at the program during a wait

private:
    // Raises that put the lines up, or lowers of any kind.
    int count(bool raised) const {
        int n = 0;
        for (const auto& c : serial.calls)
            n += raised ? c.kind == FakeSerialLines::Call::Raise && c.linesUp
                        : c.kind == FakeSerialLines::Call::Lower;
        return n;
    }
};
