/*
 * Turns the raw EXIF values of one file into a list of typed photo properties. PhotoProperties
 * walks the values in the order of the enumeration and appends what is present and usable; an
 * absent or unusable value leaves no entry instead of a default one. Rationals go through
 * AddRational, texts through AddText, and the date through ExifDateToFileTime and then the
 * caller's time zone function. No state is kept between calls.
 */
#include "shellext/photoproperties.h"

#include <cctype>

namespace shellext {

namespace {

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table; ExifDateToFileTime tests the month before it asks
// for the days.
int DaysInMonth(int y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

// Days from 1601-01-01 to the given date of the proleptic Gregorian
// calendar.
int64_t DaysSince1601(int y, int m, int d) {
    int64_t days = 0;
    const int64_t years = y - 1601;
    // 1601 begins a 400-year cycle of the calendar, so plain divisions count the leap years before
    // y. For 2005, years is 404: 147460 + 101 - 4 + 1 = 147558 days.
    days += years * 365 + years / 4 - years / 100 + years / 400;
    for (int month = 1; month < m; ++month) days += DaysInMonth(y, month);
    return days + (d - 1);
}

// Reads `digits` decimal digits at text[at].
bool Number(const std::string& text, size_t at, size_t digits, int& out) {
    // Strict on purpose of the format: a sign or a blank fails, unlike with strtol. After a
    // failure out may hold part of the number and must not be used.
    if (at + digits > text.size()) return false;
    out = 0;
    for (size_t i = at; i < at + digits; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// The denominator must not be 0; both users test it first. A numerator of 0 is fine and gives 0.
double Quotient(nef::Rational r) { return double(r.numerator) / double(r.denominator); }

// A rational as the three properties Windows has for it (the quotient, the
// numerator, the denominator); nothing when it cannot be divided.
void AddRational(std::vector<PhotoValue>& out, const std::optional<nef::Rational>& r, PhotoProperty quotient,
                 PhotoProperty numerator, PhotoProperty denominator) {
    if (!r || r->denominator == 0) return;
    out.push_back({quotient, Quotient(*r)});
    out.push_back({numerator, r->numerator});
    out.push_back({denominator, r->denominator});
}

void AddText(std::vector<PhotoValue>& out, PhotoProperty property, const std::string& text) {
    if (!text.empty()) out.push_back({property, text});
}

}  // namespace

std::optional<FileTime> ExifDateToFileTime(const std::string& text) {
    // YYYY:MM:DD HH:MM:SS
    if (text.size() < 19 || text[4] != ':' || text[7] != ':' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    int y, mo, d, h, mi, s;
    if (!Number(text, 0, 4, y) || !Number(text, 5, 2, mo) || !Number(text, 8, 2, d) || !Number(text, 11, 2, h) ||
        !Number(text, 14, 2, mi) || !Number(text, 17, 2, s))
        return std::nullopt;
    // The year test keeps the day count from going negative, which the unsigned ticks could not
    // hold. It also rejects "0000:00:00 00:00:00", whose digits and separators are well formed.
    // Text after the 19th character is ignored.
    if (y < 1601 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    // "2005:06:15 14:03:27" is day 147723, so 147723 * 86400 + 50607 = 12763317807 seconds; times
    // 10000000 that makes the 100-nanosecond ticks.
    const int64_t seconds = DaysSince1601(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
    return FileTime{uint64_t(seconds) * 10000000u};
}

std::optional<FileTime> KeepWallClock(FileTime local) { return local; }

std::vector<PhotoValue> PhotoProperties(const ExifValues& v, const LocalToUtc& toUtc) {
    using P = PhotoProperty;
    std::vector<PhotoValue> out;
    AddText(out, P::CameraManufacturer, v.make);
    AddText(out, P::CameraModel, v.model);
    // An empty toUtc is tested before the call, since calling an empty std::function throws; the
    // date is then left out.
    if (std::optional<FileTime> local = ExifDateToFileTime(v.dateTime); local && toUtc) {
        if (std::optional<FileTime> taken = toUtc(*local)) out.push_back({P::DateTaken, *taken});
    }
    AddRational(out, v.exposureTime, P::ExposureTime, P::ExposureTimeNumerator, P::ExposureTimeDenominator);
    AddRational(out, v.fNumber, P::FNumber, P::FNumberNumerator, P::FNumberDenominator);
    // An Iso() of 0 counts as no value.
    if (v.Iso() != 0) out.push_back({P::ISOSpeed, v.Iso()});
    if (v.focalLength && v.focalLength->denominator != 0) out.push_back({P::FocalLength, Quotient(*v.focalLength)});
    // Every defined EXIF flash value fits in a byte, the property's type.
    if (v.flash) out.push_back({P::Flash, uint8_t(*v.flash & 0xFF)});
    if (v.orientation) out.push_back({P::Orientation, *v.orientation});
    // A page without its sizes reads as 0 by 0, which is no size at all.
    if (v.size && v.size->width != 0 && v.size->height != 0) {
        out.push_back({P::HorizontalSize, v.size->width});
        out.push_back({P::VerticalSize, v.size->height});
        out.push_back({P::Dimensions, std::to_string(v.size->width) + " x " + std::to_string(v.size->height)});
    }
    AddText(out, P::Copyright, v.copyright);
    AddText(out, P::Comment, v.comment);
    return out;
}

}  // namespace shellext
