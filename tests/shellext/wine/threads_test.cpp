// The shell extracts thumbnails on background threads, several at once.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "com_support.h"

namespace comtest {
namespace {

// One thumbnail to make, with the picture a single thread got for it.
struct Job {
    std::string path;
    int box;
    Picture picture;
};

// The files differ in byte order, orientation and preview width (640, 672, 704 and 736), so a
// picture that mixes up two files is likely to differ from the expected one. The caller must keep
// the vector as long as it uses the paths.
std::vector<std::unique_ptr<fixtures::TempFile>> VariedFiles() {
    std::vector<std::unique_ptr<fixtures::TempFile>> files;
    for (int i = 0; i < 4; ++i) {
        fixtures::NefOptions options = SampleNef();
        options.order = i % 2 ? fixtures::ByteOrder::Little : fixtures::ByteOrder::Big;
        options.orientation = i < 2 ? 1 : 8;
        options.previewWidth = 640 + 32 * uint32_t(i);
        files.push_back(std::make_unique<fixtures::TempFile>(fixtures::MakeNef(options)));
    }
    return files;
}


TEST(Threads, ExtractingAtOnceGivesTheBitmapsOfOneThread) {
    Apartment apartment;
    const auto files = VariedFiles();
    // Four files at two sizes make eight jobs, all finished on this thread before a worker starts.
    std::vector<Job> expected;
    for (const auto& f : files) {
        for (int box : {96, 256}) expected.push_back(Job{f->path(), box, Thumbnail(f->path(), box, box)});
    }
    // Two failed extractions could compare as equal, so the reference pictures have to be real
    // ones.
    for (const Job& job : expected) ASSERT_GT(job.picture.width, 0) << job.path;

    // Every thread does every job, each starting at another one, a few times.
    constexpr int kThreads = 6, kRounds = 3;
    // Each thread counts in a slot of its own, so no lock is needed; the slots are read after the
    // join.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // COM is set up per thread, so every worker needs an apartment of its own.
            Apartment own;
            for (int round = 0; round < kRounds; ++round) {
                for (size_t i = 0; i < expected.size(); ++i) {
                    // Thread 3 takes jobs 3 to 7 and then 0 to 2, so the threads work on different
                    // files at the same moment. Together they make 6 * 3 * 8 = 144 comparisons.
                    const Job& job = expected[(i + size_t(t)) % expected.size()];
                    if (!(Thumbnail(job.path, job.box, job.box) == job.picture)) ++mismatches[size_t(t)];
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(0, mismatches[size_t(t)]) << "thread " << t;
}

// The shell may load the DLL first on one of its background threads.
TEST(BackgroundLoadInFreshProcess, FirstLoadOnAWorkerThread) {
    if (ServerIsLoaded()) GTEST_SKIP() << "Pixmoor.dll is loaded already; run this test in a process of its own";
    fixtures::TempFile file(fixtures::MakeNef(SampleNef()));
    Picture picture;
    std::string tip;
    bool loadedThere = false;
    // This thread has no apartment yet and makes no object before the join, which leaves the first
    // load to the worker.
    std::thread worker([&] {
        Apartment apartment;
        picture = Thumbnail(file.path(), 96, 96);
        tip = InfoTip(file.path());
        // Asked while the worker's apartment still exists, as leaving it may let COM unload the
        // DLL.
        loadedThere = ServerIsLoaded();
    });
    worker.join();
    EXPECT_TRUE(loadedThere);
    EXPECT_EQ(96, picture.width);
    EXPECT_EQ(61, picture.height);
    EXPECT_NE(std::string::npos, tip.find("NIKON D70"));

    // And it serves the thread that did not load it.
    Apartment apartment;
    EXPECT_EQ(96, Thumbnail(file.path(), 96, 96).width);
}

}  // namespace
}  // namespace comtest
