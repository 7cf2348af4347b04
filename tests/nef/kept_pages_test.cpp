// Loads from the pages one reading kept give the pictures a fresh reading
// gives, load after load: the kept pages must come out of every load as they
// went in (the orientation step resets a page's orientation, and a failed
// page may hold a picture).
#include <filesystem>
#include <vector>

#include "nef_test_util.h"

namespace nef_test {
namespace {

namespace fs = std::filesystem;

const nef::PictureRequest kRequests[] = {
    {nef::Which::Largest, 0, 0, nef::Decode::FullSize},
    {nef::Which::Smallest, 0, 0, nef::Decode::FullSize},
    {nef::Which::ForBox, 96, 96, nef::Decode::ReducedForBox},
    {nef::Which::ForBox, 1024, 768, nef::Decode::ReducedForBox},
    {nef::Which::ForBox, 1024, 768, nef::Decode::EighthsForBox},
    {nef::Which::Largest, 0, 0, nef::Decode::SmallestScale},
};

void ExpectSame(const nef::Picture& fresh, const nef::Picture& kept, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(fresh.failure, kept.failure);
    ASSERT_EQ(fresh.image.width, kept.image.width);
    ASSERT_EQ(fresh.image.height, kept.image.height);
    EXPECT_EQ(fresh.fullWidth, kept.fullWidth);
    EXPECT_EQ(fresh.fullHeight, kept.fullHeight);
    EXPECT_EQ(fresh.crop.left, kept.crop.left);
    EXPECT_EQ(fresh.crop.top, kept.crop.top);
    EXPECT_EQ(fresh.crop.right, kept.crop.right);
    EXPECT_EQ(fresh.crop.bottom, kept.crop.bottom);
    EXPECT_EQ(fresh.fit.width, kept.fit.width);
    EXPECT_EQ(fresh.fit.height, kept.fit.height);
    ASSERT_EQ(bool(fresh.image.pixels), bool(kept.image.pixels));
    if (fresh.image.pixels)
        EXPECT_EQ(0, std::memcmp(fresh.image.pixels.get(), kept.image.pixels.get(),
                                 fresh.image.Stride() * size_t(fresh.image.height)));
}

// Every request twice over the same kept pages, each against a fresh load.
void ExpectKeptLikeFresh(const Bytes& file, const std::string& name) {
    MemStream reading(file);
    nef::FilePages pages = nef::ReadFilePages(reading);
    for (int round = 0; round < 2; ++round) {
        for (const nef::PictureRequest& request : kRequests) {
            MemStream a(file), b(file);
            nef::PictureRequest keeping = request;
            keeping.pages = &pages;
            ExpectSame(nef::LoadPicture(a, request), nef::LoadPicture(b, keeping),
                       name + " round " + std::to_string(round) + " box " + std::to_string(request.boxWidth) +
                           " decode " + std::to_string(int(request.decode)));
        }
    }
}

TEST(KeptPages, TurnedAndCarriedOrientationsLikeAFreshReading) {
    // The main page's orientation carried over to the preview, the preview's
    // own, both, and a thumbnail that does not decode.
    struct Case {
        int orientation, previewOrientation;
        bool thumbnailDecodes;
    } cases[] = {{6, 0, true}, {8, 6, true}, {3, 0, false}, {1, 5, true}};
    for (const Case& c : cases) {
        for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
            fixtures::NefOptions o;
            o.order = order;
            o.orientation = c.orientation;
            o.previewOrientation = c.previewOrientation;
            if (!c.thumbnailDecodes) o.thumbBits = 5;
            ExpectKeptLikeFresh(fixtures::MakeNef(o), "orientation " + std::to_string(c.orientation) + "/" +
                                                          std::to_string(c.previewOrientation) + " " +
                                                          OrderName(order));
        }
    }
}

TEST(KeptPages, FuzzRegressionInputsLikeAFreshReading) {
    const fs::path folder = fs::path(PIXMOOR_FUZZ_REGRESSION_DIR) / "campaign";
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const fs::path& path : FilesUnder(folder)) ExpectKeptLikeFresh(ReadWhole(path), path.filename().string());
}

TEST(KeptPages, CorpusFilesLikeAFreshReading) {
    const fs::path corpus(PIXMOOR_CORPUS_DIR);
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    for (const fs::path& path : FilesUnder(corpus))
        if (path.extension() != ".md") ExpectKeptLikeFresh(ReadWhole(path), path.filename().string());
}

}  // namespace
}  // namespace nef_test
