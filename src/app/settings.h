#pragma once

#include "app/live_int.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// The whole persistent configuration. Fields carry the names of their keys in
// "pingvale.ini"; texts hold at most capacity - 1 characters, as the file and
// the dialogs allow.
struct Settings {
    std::string ToRadio;
    std::string Report;
    std::string TXPort;
    LiveInt Period;
    std::string TX[6];  // TX1..TX6
    std::string TC[6];  // TC1..TC6
    std::string NewCall;
    std::string FileDir;
    LiveInt SampleRate;
    LiveInt PixelDensity;
    LiveInt SpaceDelay;
    LiveInt TXDelay;
    LiveInt PTTActive;
    LiveInt QuickView;
    LiveInt AutoPeriod;
    LiveInt LoopRecording;
    LiveInt FullDuplex;
    LiveInt ReverseAudio;
    LiveInt DecodeSpeed;
    LiveInt PlaySpeed;
    LiveInt PlayTone;
    LiveInt PlayPlus;
    LiveInt TonePlus;
    LiveInt TXSpeed;
    LiveInt TXTone;
    LiveInt PlayVol;
    LiveInt RecVol;
    LiveInt Follow;
    LiveInt CustomTexts;
    LiveInt WaveBk;
    LiveInt WaveLine;
    LiveInt WaveSignal;
    LiveInt WavePick;
    LiveInt WavePlayPos;
    LiveInt WaveRecord;
    LiveInt WaveAnalyze;
    LiveInt ClockBk;
    LiveInt ClockDate;
    LiveInt ClockTime;
    LiveInt DecodeFreq;
    LiveInt DecodeWidth;
    LiveInt MixerDevice;
    LiveInt MixerLineIn;
    LiveInt MixerWaveOut;
    LiveInt MixerMute;
    LiveInt MuteOnExit;

    // Settings of the features added beside the 56 lines; each has a row in
    // extraSettingsFields().
    std::string MixerDeviceName;  // MixerDevice by its ALSA name ("default", "hw:CARD=PCH")
    LiveInt Envelope;           // the wave view draws each column's extent instead of dots
    LiveInt PingsWindowOpen;    // the Pings window was open when the settings were saved
    LiveInt PingsWindowX;       // its place on the screen; a width of 0 means never placed
    LiveInt PingsWindowY;
    LiveInt PingsWindowWidth;
    LiveInt PingsWindowHeight;
    LiveInt RigModel;       // Hamlib's model number, 0 none
    std::string RigPort;    // a port as TXPort takes it, or host:port
    LiveInt RigSpeed;       // baud; 0 the rig's own default
    LiveInt PttMethod;      // PttMethod in transmit/ptt_method.h
    std::string PttDevice;  // the CM108 sound card's hidraw device
    LiveInt AutoSequence;   // the ticked TX text follows what the copy board heard
    LiveInt WaterfallShown;     // the waterfall beside the main window
    LiveInt WaterfallZoom;      // it shows 500 Hz either side of DecodeFreq
    LiveInt WaterfallContrast;  // 0..100
    LiveInt ClockUtc;           // the clock panel and the Pings list in UTC, the period counted by it

    bool operator==(const Settings& other) const;
};

// One line of the settings file: its key and where the value lives.
struct SettingsField {
    const char* key;
    std::variant<std::string Settings::*, std::string (Settings::*)[6], LiveInt Settings::*> member;
    int arrayIndex;  // for TX/TC, else 0
    int capacity;    // text capacity counting the terminating zero; 0 for numbers

    bool isText() const { return !std::holds_alternative<LiveInt Settings::*>(member); }
    std::string& text(Settings& s) const;
    const std::string& text(const Settings& s) const;
    LiveInt& number(Settings& s) const;
    const LiveInt& number(const Settings& s) const;
};

constexpr int settingsFieldCount = 56;
const std::vector<SettingsField>& settingsFields();

// The keys written after the 56 lines, read by key in any order, so that an
// older copy of the program, which reads only the 56, still reads the file.
struct ExtraSettingsField {
    SettingsField field;
    const char* defaultValue;  // as the file would hold it
};
const std::vector<ExtraSettingsField>& extraSettingsFields();

// Puts every field to its default. `workingDir` gives the default FileDir.
// The mixer lines stay 0 here; the mixer layer picks them afterwards.
void setDefaultSettingValues(Settings& s, const std::string& workingDir);
void setDefaultExtraSettingValues(Settings& s);

// Values that would make the program divide by zero or fail.
bool settingsAreUsable(const Settings& s);
