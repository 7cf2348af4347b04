/*
 * Ties each photo property to its shell key and canonical name. The format identifiers are written
 * as text and turned into GUID values by small constexpr functions; the two used by several keys
 * have names of their own. KeyOf takes the enum value as the array index without searching, so a
 * new or moved property must keep the same place in the enum and in the table.
 */
#include "shellext/win32/propertykeys.h"

#include <cstddef>

namespace pixmoor {

namespace {

// The value of one digit: '7' gives 7 and 'B' gives 1 + 10 = 11. Other characters are not detected
// but fall into the lower-case branch, so callers must pass hexadecimal digits only.
constexpr unsigned Hex(char c) {
    return c >= '0' && c <= '9' ? unsigned(c - '0') : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10) : unsigned(c - 'a' + 10);
}

// Each step moves the earlier digits up one hexadecimal place: "4D31" runs through 4, 77 and 1235
// to 19761. Eight digits just fill the 32 bits of an unsigned long on Windows.
constexpr unsigned long HexAt(const char* s, size_t at, size_t digits) {
    unsigned long v = 0;
    for (size_t i = 0; i < digits; ++i) v = v * 16 + Hex(s[at + i]);
    return v;
}

// A GUID written as published: 8-4-4-4-12 hexadecimal digits.
constexpr GUID Guid(const char (&s)[37]) {
    // The offsets step over the hyphens at 8, 13, 18 and 23. The last two groups are read as
    // single bytes in the order of the text. The array parameter of 37 characters, 36 and the
    // terminator, makes the compiler refuse a literal of another length.
    return GUID{HexAt(s, 0, 8),
                static_cast<unsigned short>(HexAt(s, 9, 4)),
                static_cast<unsigned short>(HexAt(s, 14, 4)),
                {static_cast<unsigned char>(HexAt(s, 19, 2)), static_cast<unsigned char>(HexAt(s, 21, 2)),
                 static_cast<unsigned char>(HexAt(s, 24, 2)), static_cast<unsigned char>(HexAt(s, 26, 2)),
                 static_cast<unsigned char>(HexAt(s, 28, 2)), static_cast<unsigned char>(HexAt(s, 30, 2)),
                 static_cast<unsigned char>(HexAt(s, 32, 2)), static_cast<unsigned char>(HexAt(s, 34, 2))}};
}

constexpr GUID kPhoto = Guid("14B81DA1-0135-4D31-96D9-6CBFC9671A99");
constexpr GUID kImage = Guid("6444048F-4C8B-11D1-8B70-080036B11A03");

using P = shellext::PhotoProperty;

}  // namespace

// The numerator and denominator keys each have a format identifier of their
// own, unpaired.
const PhotoPropertyKey kPhotoPropertyKeys[shellext::kPhotoPropertyCount] = {
    {P::CameraManufacturer, {kPhoto, 271}, L"System.Photo.CameraManufacturer"},
    {P::CameraModel, {kPhoto, 272}, L"System.Photo.CameraModel"},
    {P::DateTaken, {kPhoto, 36867}, L"System.Photo.DateTaken"},
    {P::ExposureTime, {kPhoto, 33434}, L"System.Photo.ExposureTime"},
    {P::ExposureTimeNumerator, {Guid("257E44E2-9031-4323-AC38-85C552871B2E"), 100},
     L"System.Photo.ExposureTimeNumerator"},
    {P::ExposureTimeDenominator, {Guid("55E98597-AD16-42E0-B624-21599A199838"), 100},
     L"System.Photo.ExposureTimeDenominator"},
    {P::FNumber, {kPhoto, 33437}, L"System.Photo.FNumber"},
    {P::FNumberNumerator, {Guid("1B97738A-FDFC-462F-9D93-1957E08BE90C"), 100}, L"System.Photo.FNumberNumerator"},
    {P::FNumberDenominator, {Guid("E92A2496-223B-4463-A4E3-30EABBA79D80"), 100},
     L"System.Photo.FNumberDenominator"},
    {P::ISOSpeed, {kPhoto, 34855}, L"System.Photo.ISOSpeed"},
    {P::FocalLength, {kPhoto, 37386}, L"System.Photo.FocalLength"},
    {P::Flash, {kPhoto, 37385}, L"System.Photo.Flash"},
    {P::Orientation, {kPhoto, 274}, L"System.Photo.Orientation"},
    {P::HorizontalSize, {kImage, 3}, L"System.Image.HorizontalSize"},
    {P::VerticalSize, {kImage, 4}, L"System.Image.VerticalSize"},
    {P::Dimensions, {kImage, 13}, L"System.Image.Dimensions"},
    {P::Copyright, {Guid("64440492-4C8B-11D1-8B70-080036B11A03"), 11}, L"System.Copyright"},
    {P::Comment, {Guid("F29F85E0-4FF9-1068-AB91-08002B27B3D9"), 6}, L"System.Comment"},
};

// The reference points into the static table, so callers need not copy or free the key.
const PROPERTYKEY& KeyOf(shellext::PhotoProperty property) { return kPhotoPropertyKeys[size_t(property)].key; }

}  // namespace pixmoor
