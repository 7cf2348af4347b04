// The one table from a file's failure to the HRESULT every COM class answers.
#include <gtest/gtest.h>

#include "shellext/loadresult.h"

namespace {

using nef::LoadFailure;
using shellext::Hresult;

struct FailureCase {
    LoadFailure failure;
    uint32_t hresult;
};

TEST(LoadResult, EveryLoaderFailureFailsAndOnlyAPictureSucceeds) {
    const FailureCase cases[] = {
        {LoadFailure::None, 0},
        {LoadFailure::NotTiff, 0x88982F07u},      // WINCODEC_ERR_UNKNOWNIMAGEFORMAT: not ours
        {LoadFailure::NoPicture, 0x88982F60u},    // WINCODEC_ERR_BADIMAGE
        {LoadFailure::PastLimit, 0x88982F51u},    // WINCODEC_ERR_IMAGESIZEOUTOFRANGE
        {LoadFailure::OutOfMemory, 0x8007000Eu},  // E_OUTOFMEMORY
        {LoadFailure::NoFit, 0x80004005u},        // E_FAIL
    };
    for (const FailureCase& c : cases) {
        const Hresult result = shellext::LoadFailureResult(c.failure);
        EXPECT_EQ(uint32_t(result), c.hresult) << nef::Describe(c.failure);
        EXPECT_EQ(result < 0, c.failure != LoadFailure::None) << nef::Describe(c.failure);
    }
}

TEST(LoadResult, AFileThatDoesNotOpenGivesTheSystemsReason) {
    const struct {
        uint32_t error;
        uint32_t hresult;
    } cases[] = {
        {2, 0x80070002u},           // ERROR_FILE_NOT_FOUND
        {3, 0x80070003u},           // ERROR_PATH_NOT_FOUND
        {5, 0x80070005u},           // ERROR_ACCESS_DENIED
        {32, 0x80070020u},          // ERROR_SHARING_VIOLATION
        {206, 0x800700CEu},         // ERROR_FILENAME_EXCED_RANGE
        {0, 0x80004005u},           // no reason given: still a failure
        {0x8007000Eu, 0x8007000Eu}, // already an HRESULT
    };
    for (const auto& c : cases) EXPECT_EQ(uint32_t(shellext::OpenFailureResult(c.error)), c.hresult) << c.error;
}

}  // namespace
