#include "shellext/win32/oledate.h"

#include <windows.h>
#include <oleauto.h>

#include <cstdlib>
#include <vector>

#include "win32/handles.h"

namespace pixmoor {

namespace {

// Japanese: its dates read year, month, day, the order EXIF stores.
constexpr LCID kYearMonthDayLocale = 0x0011;
constexpr size_t kFormattedBytes = 64;

}  // namespace

bool OleFormatDate(const std::string& slashed, std::string& formatted) {
    std::vector<wchar_t> wide(slashed.size() + 1);
    size_t converted = 0;
    if (mbstowcs_s(&converted, wide.data(), wide.size(), slashed.c_str(), slashed.size()) != 0) return false;

    DATE date = 0;
    if (FAILED(VarDateFromStr(wide.data(), kYearMonthDayLocale, 0, &date))) return false;

    win32::Bstr text;
    if (FAILED(VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, text.put())) || !text.get()) return false;

    // A date cut short would be wrong; the slashed form is shown instead.
    char buffer[kFormattedBytes];
    if (wcstombs_s(&converted, buffer, sizeof buffer, text.get(), _TRUNCATE) != 0) return false;
    formatted = buffer;
    return true;
}

}  // namespace pixmoor
