#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The contact log "pingvale_log.adi" in ADIF 3, which logging programs
// import: a header, then one record per contact ending in <EOR>. Every
// value is counted into its field's length and must be printable ASCII
// without "<" or ">", so that no value can run into the next field.

inline constexpr const char* adifFileName = "pingvale_log.adi";

struct ContactRecord {
    std::string call;            // CALL
    int64_t startUtc = 0;        // seconds since 1970: QSO_DATE, TIME_ON
    int64_t endUtc = 0;          // QSO_DATE_OFF, TIME_OFF
    std::optional<double> freqMHz;  // FREQ, and BAND from it
    std::string mode = "CW";
    std::string propMode = "MS";
    std::string rstSent, rstRcvd;
    std::string stationCallsign;  // STATION_CALLSIGN and OPERATOR
};

// The ADIF band a frequency lies in ("2m"), or nothing outside every band.
std::optional<std::string> adifBand(double mHz);

std::string adifHeader(int64_t createdUtc, std::string_view programVersion);

// The record's text, or the reason it cannot be written.
struct AdifRecordText {
    std::string text;
    std::string fault;
};
AdifRecordText adifRecord(const ContactRecord& c);

// Appends the contact to `file` (with the header first when the file is new
// or empty). Empty on success, else the reason.
std::string appendContact(const std::filesystem::path& file, const ContactRecord& c, int64_t nowUtc,
                          std::string_view programVersion);

// A parsed ADIF file: the header's fields and each record's, names in
// capitals. Reading checks what an importer checks: the structure, every
// field's length, and the format of the fields a contact log uses (dates,
// times, frequency, band, mode, propagation), and that each record has a
// call, date, time, mode and band or frequency.
struct AdifFile {
    std::map<std::string, std::string> header;
    std::vector<std::map<std::string, std::string>> records;
};
struct AdifRead {
    AdifFile file;
    std::string fault;  // empty when the whole text is valid
};
AdifRead parseAdif(std::string_view text);
