/*
 * Gives the main window's controls their tooltips. A fixed table pairs control ids with their
 * texts. Two loops then build the numbered tips for the ten side-buffer buttons, the ten copy
 * buttons, the six send buttons and the six auto-send buttons. Each numbered tip is found by
 * offsetting from the first id of its row. The window's controls must already exist when this
 * runs, because each tip is set on a widget looked up by id.
 */
#include "app/control_tips.h"
#include "app/main_window.h"

#include <QWidget>
#include <utility>

void setControlTips(CMainDlg& window) {
    // Built once on the first call and kept for the program's life; the texts are UTF-8 literals
    // that are turned into QString only when they are set.
    static const std::pair<Ctl, const char*> tips[] = {
        {Ctl::MainBuffer, "Show the Main Buffer, the loop the recording fills (Esc)"},
        {Ctl::Record, "Record the receiver into the Main Buffer, or stop recording"},
        {Ctl::Stop, "Stop playing"},
        {Ctl::Play, "Play the shown buffer slowed down and tone-shifted"},
        {Ctl::Pick, "Play from the pick position (right click in the wave view)"},
        {Ctl::Analyze, "Draw the tone's envelope at the decode frequency over the block"},
        {Ctl::Decode, "Decode the Morse in the block (or the zoomed view) into the menu bar"},
        {Ctl::PlayPlus, "Playback slowdown on or off (Numpad *)"},
        {Ctl::TonePlus, "Playback tone on or off (Numpad -)"},
        {Ctl::Crop, "Keep only the block in the shown buffer"},
        {Ctl::Cut, "Cut the block out of the shown buffer"},
        {Ctl::ZoomOff, "Show the whole buffer"},
        {Ctl::ZoomIn, "Zoom onto the block"},
        {Ctl::Follow, "Keep the recording or playback position in view while zoomed"},
        {Ctl::Tune, "Send a steady tone at the TX tone, keyed, until Send Stop"},
        {Ctl::SendStop, "Stop sending and unkey the transmitter"},
        {Ctl::GenerateTxTexts, "Fill TX 1..6 from the templates with My call, To radio and Report"},
        {Ctl::AutoPeriod, "Switch between sending the ticked text and recording at every period boundary"},
        {Ctl::PttActive, "Key the transmitter (PTT) while sending, or send audio only"},
        {Ctl::PlaySpeedSlider, "Playback slowdown: each sample repeated up to 200 times (Page Up/Down)"},
        {Ctl::PlayToneSlider, "Playback tone mixed in to hear the Morse (Home/End)"},
        {Ctl::TxSpeedSlider, "Transmit speed in letters per minute (Ctrl+Page Up/Down)"},
        {Ctl::TxToneSlider, "Transmit tone in Hz (Ctrl+Home/End)"},
        {Ctl::DecodeSpeedSlider, "Speed the decoder and the ping finder expect, in letters per minute"},
        {Ctl::DecodeSettings, "Decode settings: the decode frequency and width (Ctrl+D)"},
        {Ctl::ViewScroll, "Scroll the wave view (wheel; arrow keys)"},
        {Ctl::ZoomScroll, "Zoom the wave view (Shift+wheel; Ctrl+arrow keys)"},
        {Ctl::RecVolSlider, "Recording level of the sound card's input; the middle is the nominal level"},
        {Ctl::VolSlider, "Playback level of the program's sound output"},
        {Ctl::TextsToggle, "Switch the TX boxes between the standard and your own texts"},
        {Ctl::StartFirst, "With Auto Period: send in the even periods (checked), the odd ones (unchecked), "
                          "or turn round at every boundary (half checked); key 0"},
        {Ctl::Mute, "Mute the receiver's line in the mixer (M)"},
    };
    // Each id is looked up through window.control, and an id with no widget (a null pointer) is
    // skipped rather than given a tip.
    for (const auto& [id, text] : tips) {
        if (QWidget* w = window.control(id)) w->setToolTip(QString::fromUtf8(text));
    }
    // The side-buffer buttons are taken to sit at MainBuffer+1..MainBuffer+10 and the copy buttons
    // at CopyTo1..CopyTo1+9, so for n = 3 the button at MainBuffer+3 reads "Show side buffer 3
    // (F3)" and the one at CopyTo1+2 reads "Copy the block into buffer 3 (Ctrl+F3)".
    for (int n = 1; n <= 10; ++n) {
        // The two arg calls fill %1 and then %2 with the same number, the buffer and its function
        // key.
        window.control(ctl(Ctl::MainBuffer) + n)->setToolTip(QString("Show side buffer %1 (F%2)").arg(n).arg(n));
        window.control(ctl(Ctl::CopyTo1) + n - 1)
            ->setToolTip(QString("Copy the block into buffer %1 (Ctrl+F%2)").arg(n).arg(n));
    }
    // TX 1..6 map to Send1..Send1+5 and AutoSend1..AutoSend1+5, so n = 1 lands on the first id of
    // each row.
    for (int n = 1; n <= 6; ++n) {
        window.control(ctl(Ctl::Send1) + n - 1)
            ->setToolTip(QString("Send TX %1 again and again until Send Stop").arg(n));
        window.control(ctl(Ctl::AutoSend1) + n - 1)->setToolTip(QString("Send TX %1 in the transmit periods").arg(n));
    }
}
