/*
 * Fixes the numbers of the main window's controls and of the main menu's commands, with helpers
 * that turn them into plain ints. Several entries open a numbered run whose later members have no
 * names of their own. The numbers between a run's first and last belong to that run, so no other
 * entry may take them.
 */
#pragma once

// Resource numbers of the main window's controls and menu commands.
enum class Ctl : int {
    MainBuffer = 1000,  // 1001..1010: side buffers "01".."10"
    Record = 1011,
    Play = 1012,
    Stop = 1013,
    Pick = 1014,
    Analyze = 1015,
    Decode = 1016,
    PlayPlus = 1017,
    TonePlus = 1018,
    CopyTo1 = 1019,  // 1019..1028: "Copy to buffer:" 1..10
    Crop = 1029,
    Cut = 1030,
    ZoomOff = 1031,
    ZoomIn = 1032,
    Follow = 1033,
    Send1 = 1034,  // 1034..1039
    Tune = 1040,
    SendStop = 1041,
    GenerateTxTexts = 1042,
    AutoPeriod = 1043,
    PttActive = 1044,
    PlaySpeedSlider = 1045,
    PlayToneSlider = 1046,
    TxSpeedSlider = 1047,
    TxToneSlider = 1048,
    ViewScroll = 1049,
    ZoomScroll = 1050,
    RecVolSlider = 1051,  // edits PlayVol, the recording level
    VolSlider = 1052,     // edits RecVol, the playback level
    MyCall = 1053,
    ToRadio = 1054,
    Report = 1055,
    TxText1 = 1056,    // 1056..1061
    AutoSend1 = 1062,  // 1062..1067
    PlaySpeedLabel = 1068,
    PlayToneLabel = 1069,
    PosLabel = 1070,
    BlockLabel = 1071,
    ZoomLabel = 1072,
    ViewLabel = 1073,  // also the focus holder
    PickLabel = 1074,
    TxSpeedLabel = 1075,
    TxToneLabel = 1076,
    DecodeSpeedSlider = 1077,
    DecodeSpeedLabel = 1078,
    TextsToggle = 1099,
    DecodeSettings = 1110,
    StartFirst = 1113,
    Mute = 1115,
};

// Being constexpr, the helper gives a constant usable wherever one is needed, such as a switch
// label.
inline constexpr int ctl(Ctl c) { return static_cast<int>(c); }

// Menu 129.
enum class Cmd : int {
    Open = 57601,
    SaveAs = 32772,
    Options = 32773,
    Exit = 32774,
    ClearAll = 32775,
    ClearMain = 32776,
    // The run ends at 32786, right below ChangeVolume.
    ClearBuf01 = 32777,  // 32777..32786
    ChangeVolume = 32787,
    PlaybackMixer = 32788,
    RecordingMixer = 32789,
    Manual = 32790,
    About = 32792,
    Colors = 32793,
    DecodeMenu = 32794,
    DecodeResult = 32795,
    DecodeSettings = 32796,
    Mixer = 32797,
    Pings = 32810,  // Tools, "Pings..."
    CopyBoard = 32811,  // Tools, "Copy board..."
};

inline constexpr int cmd(Cmd c) { return static_cast<int>(c); }
