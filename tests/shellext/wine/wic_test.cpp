// The NEF decoder as programs that open pictures reach it: through Wine's
// own imaging factory, with nothing of ours between. wic_test.sh runs the
// "WicUnregistered" suite before regsvr32 and after /u, the rest between.
#include <gtest/gtest.h>

#include <propsys.h>
#include <wincodec.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "com_support.h"
#include "support/camera_files.h"
#include "nef/preview.h"
#include "shellext/photoproperties.h"
#include "shellext/win32/wic/sourcetransform.h"
#include "test_stream.h"

namespace comtest {
namespace {

namespace fs = std::filesystem;

// Makes a new factory on each call, so COM must already be initialised on the calling thread.
// ASSERT macros cannot be used in a function that returns a value, so a failure here is recorded
// and the test goes on.
ComPtr<IWICImagingFactory> Factory() {
    ComPtr<IWICImagingFactory> factory;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                     &factory));
    return factory;
}

// The HRESULT goes back unchecked because callers differ: the Wic tests demand S_OK, while the
// unregistered suite accepts a failure too.
HRESULT FromFile(const std::string& path, ComPtr<IWICBitmapDecoder>& decoder) {
    return Factory()->CreateDecoderFromFilename(AnsiToWide(path).c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, &decoder);
}

// The local stream pointer is released on return, so the decoder lives on the reference it took
// itself. With no file name in play, the choice of decoder rests on the stream's content.
HRESULT FromStream(const fixtures::Bytes& bytes, ComPtr<IWICBitmapDecoder>& decoder, const StreamFaults& faults = {}) {
    ComPtr<IStream> stream;
    MakeStream(bytes, stream, faults);
    return Factory()->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
}

GUID Container(IWICBitmapDecoder* decoder) {
    // Starting from GUID_NULL means a failed call yields a value that equals none of the formats
    // the tests compare with.
    GUID format = GUID_NULL;
    EXPECT_EQ(S_OK, decoder->GetContainerFormat(&format));
    return format;
}

// Any source's pixels as 24-bit rows without padding.
Picture Pixels(IWICBitmapSource* source, const WICRect* rect = nullptr) {
    // The source must already deliver 24-bit pixels, since the buffer is sized at three bytes
    // each. If GetSize fails, the result stays an empty Picture and no expectation is raised here.
    Picture p;
    UINT w = 0, h = 0;
    if (FAILED(source->GetSize(&w, &h))) return p;
    // The rectangle's size replaces the source's without clipping: 317x211 gives rows of 951 bytes
    // and a buffer of 200661.
    if (rect) {
        w = UINT(rect->Width);
        h = UINT(rect->Height);
    }
    p.width = int(w);
    p.height = int(h);
    p.bgr.resize(size_t(w) * h * 3);
    // A stride of exactly w * 3 leaves no gaps between rows, so the result can be compared byte
    // for byte with what FromImage builds.
    EXPECT_EQ(S_OK, source->CopyPixels(rect, w * 3, UINT(p.bgr.size()), p.bgr.data()));
    return p;
}

// A decoded picture of the reader with its padding dropped.
Picture FromImage(const imaging::DecodedImage& image) {
    Picture p;
    p.width = image.width;
    p.height = image.height;
    for (int y = 0; y < image.height; ++y) {
        // Rows start a full stride apart, but only width * 3 bytes of each are kept. The 64-bit
        // product keeps the offset from overflowing on large pictures.
        const uint8_t* row = image.pixels.get() + uint64_t(y) * image.Stride();
        p.bgr.insert(p.bgr.end(), row, row + size_t(image.width) * 3);
    }
    return p;
}

// The largest picture, upright and uncropped, as the tool's preview reads it.
Picture Largest(const fixtures::Bytes& file) {
    // Goes straight to the reader without COM, which makes it the yardstick: a test that compares
    // it with Pixels checks the whole path through the factory, the decoder and the frame.
    pmstd::ifstream in(fixtures::OpenBytes(file));
    const nef::Picture largest = nef::LoadPicture(in, {nef::Which::Largest});
    EXPECT_EQ(nef::LoadFailure::None, largest.failure);
    return FromImage(largest.image);
}

ComPtr<IWICBitmapFrameDecode> Frame(IWICBitmapDecoder* decoder) {
    ComPtr<IWICBitmapFrameDecode> frame;
    // May return null after recording the failure, so callers check the pointer before they use
    // it.
    EXPECT_EQ(S_OK, decoder->GetFrame(0, &frame));
    return frame;
}

// A decoder the factory picks for a stream over file, and its frame.
struct Opened {
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
};
Opened Open(const fixtures::Bytes& file) {
    Opened opened;
    EXPECT_EQ(S_OK, FromStream(file, opened.decoder));
    // Without a decoder the frame stays null, so a test needs to check only the frame to know that
    // both steps worked.
    if (opened.decoder) opened.frame = Frame(opened.decoder.Get());
    return opened;
}

// Varies just the two things the tests depend on, byte order and orientation; the rest stays as
// SampleNef gives it.
fixtures::NefOptions Sample(fixtures::ByteOrder order, int orientation) {
    fixtures::NefOptions o = SampleNef();
    o.order = order;
    o.orientation = orientation;
    return o;
}

// An RGB TIFF of another maker: the 160x120 strip picture alone.
fixtures::Bytes PlainTiff() {
    fixtures::NefOptions o = SampleNef();
    o.make = "ACME";
    o.model = "Scanner";
    o.makerNote = false;
    o.preview = false;
    o.raw = false;
    o.exif = false;
    return fixtures::MakeNef(o);
}

std::string Text(const GUID& guid) {
    // The text form of a GUID is 38 characters with its braces, plus the terminator, so 40 is
    // enough. Comparing text instead of raw GUIDs makes a failed expectation readable.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return WideToAnsi(text);
}

fs::path Corpus() { return fs::path(PIXMOOR_CORPUS_DIR); }

class Wic : public ::testing::Test {
protected:
    // Belongs to the fixture, so it is built before the test body and destroyed after it. The COM
    // pointers local to a body are therefore released while the apartment still stands.
    Apartment apartment;
};

TEST_F(Wic, NefsOpenAsTheirLargestPicture) {
    for (fixtures::ByteOrder order : {fixtures::ByteOrder::Big, fixtures::ByteOrder::Little})
        for (int orientation : {1, 3, 6, 8}) {
            SCOPED_TRACE(std::string(order == fixtures::ByteOrder::Big ? "MM" : "II") + " orientation " +
                         std::to_string(orientation));
            const fixtures::Bytes file = fixtures::MakeNef(Sample(order, orientation));
            const Picture expected = Largest(file);
            // Orientations 6 and 8 lay the 640x424 picture on its side, so the upright width is
            // 424; 1 and 3 keep 640.
            ASSERT_EQ(orientation >= 5 ? 424 : 640, expected.width);

            // Declared before the decoders and so destroyed after them: the file stays in place as
            // long as the decoder opened from it lives.
            fixtures::TempFile onDisk(file);
            ComPtr<IWICBitmapDecoder> byName, byStream;
            ASSERT_EQ(S_OK, FromFile(onDisk.path(), byName));
            ASSERT_EQ(S_OK, FromStream(file, byStream));
            // Both routes into the factory must end at the same decoder and the same pixels, so
            // each check runs on both.
            for (IWICBitmapDecoder* decoder : {byName.Get(), byStream.Get()}) {
                EXPECT_EQ(Text(pixmoor::GUID_ContainerFormatNef), Text(Container(decoder)));
                UINT frames = 0;
                EXPECT_EQ(S_OK, decoder->GetFrameCount(&frames));
                EXPECT_EQ(1u, frames);
                ComPtr<IWICBitmapFrameDecode> frame = Frame(decoder);
                ASSERT_TRUE(frame);
                WICPixelFormatGUID format{};
                EXPECT_EQ(S_OK, frame->GetPixelFormat(&format));
                EXPECT_TRUE(IsEqualGUID(GUID_WICPixelFormat24bppBGR, format));
                double dpiX = 0, dpiY = 0;
                EXPECT_EQ(S_OK, frame->GetResolution(&dpiX, &dpiY));
                EXPECT_DOUBLE_EQ(300, dpiX);
                EXPECT_DOUBLE_EQ(300, dpiY);
                EXPECT_TRUE(expected == Pixels(frame.Get())) << "pixels differ";
                ComPtr<IWICBitmapFrameDecode> second;
                // The frame count is 1, which makes index 1 the first that must be refused.
                EXPECT_EQ(WINCODEC_ERR_FRAMEMISSING, decoder->GetFrame(1, &second));
            }
        }
}

TEST_F(Wic, ThumbnailPreviewAndWhatTheFileLacks) {
    const fixtures::Bytes file = fixtures::MakeNef(Sample(fixtures::ByteOrder::Big, 6));
    auto [decoder, frame] = Open(file);
    ASSERT_TRUE(frame);
    // Round 0 asks the decoder and round 1 the frame. Both must return the 160x120 thumbnail
    // turned by orientation 6, hence 120x160.
    for (int i = 0; i < 2; ++i) {
        ComPtr<IWICBitmapSource> thumbnail;
        ASSERT_EQ(S_OK, i == 0 ? decoder->GetThumbnail(&thumbnail) : frame->GetThumbnail(&thumbnail));
        UINT w = 0, h = 0;
        EXPECT_EQ(S_OK, thumbnail->GetSize(&w, &h));
        EXPECT_EQ(120u, w) << "upright";
        EXPECT_EQ(160u, h);
    }
    ComPtr<IWICBitmapSource> preview;
    ASSERT_EQ(S_OK, decoder->GetPreview(&preview));
    // The preview is the full picture again, not a smaller one: size and pixels must equal the
    // frame's.
    EXPECT_TRUE(Pixels(preview.Get()) == Pixels(frame.Get()));

    ComPtr<IWICPalette> palette;
    ASSERT_EQ(S_OK, Factory()->CreatePalette(&palette));
    EXPECT_EQ(WINCODEC_ERR_PALETTEUNAVAILABLE, frame->CopyPalette(palette.Get()));
    EXPECT_EQ(WINCODEC_ERR_PALETTEUNAVAILABLE, decoder->CopyPalette(palette.Get()));
    // The 7 is there to be overwritten: reading 0 afterwards proves that the call stored a count
    // and did not merely return S_OK. The same goes for the second round.
    UINT contexts = 7;
    EXPECT_EQ(S_OK, frame->GetColorContexts(0, nullptr, &contexts));
    EXPECT_EQ(0u, contexts);
    contexts = 7;
    EXPECT_EQ(S_OK, decoder->GetColorContexts(0, nullptr, &contexts));
    EXPECT_EQ(0u, contexts);
    ComPtr<IWICMetadataQueryReader> reader;
    // Metadata hangs on the frame, not on the container; TryEverything asks the frame for its
    // reader.
    EXPECT_EQ(WINCODEC_ERR_UNSUPPORTEDOPERATION, decoder->GetMetadataQueryReader(&reader));

    ComPtr<IStream> stream;
    MakeStream(file, stream);
    // The factory has already initialised this decoder, so a second Initialize is refused even
    // with a good stream.
    EXPECT_EQ(WINCODEC_ERR_WRONGSTATE, decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand));
    DWORD capability = 0;
    // QueryCapability judges the stream it is given, not the file the decoder holds, so it may be
    // called on a decoder in use.
    EXPECT_EQ(S_OK, decoder->QueryCapability(stream.Get(), &capability));
    EXPECT_EQ(DWORD(WICBitmapDecoderCapabilityCanDecodeAllImages | WICBitmapDecoderCapabilityCanDecodeThumbnail),
              capability);
    MakeStream(PlainTiff(), stream);
    // The variable still holds the flags from the NEF, so the 0 checked next must have been
    // written by this call.
    EXPECT_EQ(S_OK, decoder->QueryCapability(stream.Get(), &capability));
    EXPECT_EQ(0u, capability) << "a plain TIFF is the TIFF decoder's";

    ComPtr<IWICBitmapDecoderInfo> info;
    ASSERT_EQ(S_OK, decoder->GetDecoderInfo(&info));
    CLSID clsid{};
    EXPECT_EQ(S_OK, info->GetCLSID(&clsid));
    EXPECT_EQ(Text(pixmoor::CLSID_NefBitmapDecoder), Text(clsid));
}

// Wine hands every TIFF to the first decoder whose pattern matches, which
// is ours: a plain TIFF must come out as the TIFF decoder makes it.
TEST_F(Wic, PlainTiffsStayTheTiffDecoders) {
    const fixtures::Bytes file = PlainTiff();
    fixtures::TempFile onDisk(file, ".tif");
    ComPtr<IWICBitmapDecoder> reached, tiff;
    ASSERT_EQ(S_OK, FromFile(onDisk.path(), reached));
    EXPECT_EQ(Text(GUID_ContainerFormatTiff), Text(Container(reached.Get())));

    ComPtr<IStream> stream;
    MakeStream(file, stream);
    // Created by its class id, Wine's TIFF decoder bypasses the factory's pattern matching and
    // serves as the reference. Unlike a decoder from the factory, it has to be initialised by
    // hand.
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_WICTiffDecoder, nullptr, CLSCTX_INPROC_SERVER, IID_IWICBitmapDecoder, &tiff));
    ASSERT_EQ(S_OK, tiff->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand));
    UINT reachedFrames = 0, tiffFrames = 0;
    EXPECT_EQ(S_OK, reached->GetFrameCount(&reachedFrames));
    EXPECT_EQ(S_OK, tiff->GetFrameCount(&tiffFrames));
    EXPECT_EQ(tiffFrames, reachedFrames);
    ComPtr<IWICBitmapFrameDecode> ours = Frame(reached.Get()), theirs = Frame(tiff.Get());
    ASSERT_TRUE(ours && theirs);
    WICPixelFormatGUID a{}, b{};
    EXPECT_EQ(S_OK, ours->GetPixelFormat(&a));
    EXPECT_EQ(S_OK, theirs->GetPixelFormat(&b));
    EXPECT_EQ(Text(b), Text(a));
    // The frames keep whatever native format the TIFF decoder chose. Converting both to 24-bit BGR
    // gives Pixels the layout it needs.
    ComPtr<IWICBitmapSource> converted[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(S_OK, WICConvertBitmapSource(GUID_WICPixelFormat24bppBGR, i == 0 ? ours.Get() : theirs.Get(),
                                               &converted[i]));
    const Picture got = Pixels(converted[0].Get());
    EXPECT_EQ(160, got.width);
    EXPECT_TRUE(got == Pixels(converted[1].Get()));
}

TEST_F(Wic, ScalerAndConverterOverTheFrame) {
    const fixtures::Bytes file = fixtures::MakeNef(Sample(fixtures::ByteOrder::Little, 8));
    auto [decoder, frame] = Open(file);
    ASSERT_TRUE(frame);
    ComPtr<IWICImagingFactory> factory = Factory();
    ComPtr<IWICBitmapScaler> scaler;
    ASSERT_EQ(S_OK, factory->CreateBitmapScaler(&scaler));
    // Orientation 8 makes the frame 424x640, so 170x256 is about two fifths of it: 640 * 0.4 is
    // 256, and 424 * 0.4 is 169.6, rounded up.
    ASSERT_EQ(S_OK, scaler->Initialize(frame.Get(), 170, 256, WICBitmapInterpolationModeFant));
    ComPtr<IWICFormatConverter> converter;
    ASSERT_EQ(S_OK, factory->CreateFormatConverter(&converter));
    // The converter reads from the scaler and the scaler from the frame, so the one CopyPixels
    // below drives all three.
    ASSERT_EQ(S_OK, converter->Initialize(scaler.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                                          0, WICBitmapPaletteTypeCustom));
    UINT w = 0, h = 0;
    ASSERT_EQ(S_OK, converter->GetSize(&w, &h));
    EXPECT_EQ(170u, w);
    EXPECT_EQ(256u, h);
    std::vector<uint8_t> bgra(size_t(w) * h * 4);
    ASSERT_EQ(S_OK, converter->CopyPixels(nullptr, w * 4, UINT(bgra.size()), bgra.data()));
    // The sample's preview is flat colour quadrants; the scaled copy keeps
    // them, opaque.
    const Picture full = Largest(file);
    const fixtures::Rgb expect = full.At(full.width / 4, full.height / 4);
    // Samples the same relative spot as in the full picture: column 42 of 170 and row 64 of 256,
    // against 106 of 424 and 160 of 640. That is the middle of the first quadrant, far from the
    // edges where scaling mixes colours.
    const uint8_t* px = &bgra[(size_t(h / 4) * w + w / 4) * 4];
    // The buffer is in BGRA order, so red is px[2] and blue px[0]. The margin of 12 leaves room
    // for rounding in the scaler.
    EXPECT_TRUE(Near(fixtures::Rgb{px[2], px[1], px[0]}, expect, 12)) << Describe(expect);
    EXPECT_EQ(0xFF, px[3]);
}

TEST_F(Wic, SourceTransformGivesTheReducedDecode) {
    const fixtures::Bytes file = fixtures::MakeNef(Sample(fixtures::ByteOrder::Big, 6));
    auto [decoder, frame] = Open(file);
    ASSERT_TRUE(frame);
    ComPtr<IWICBitmapSourceTransform> transform;
    // The transform is a second interface of the frame itself, so both work on the same decoded
    // file.
    ASSERT_EQ(S_OK, frame.As(&transform));

    // The asked box, then the size expected for the 424x640 picture. The smallest of full, half,
    // quarter and eighth that still covers the box wins: 50x50 gets 53x80, while 400x400 gets the
    // full size because half, 212x320, is too small.
    struct Case {
        UINT askW, askH, w, h;
    } cases[] = {
        {212, 320, 212, 320},  // the box itself, at half size
        {106, 160, 106, 160},  // a quarter
        {50, 50, 53, 80},      // an eighth
        {20, 20, 53, 80},      // no scale below an eighth
        {400, 400, 424, 640},  // larger than it reduces for: the full size
        {1000, 1000, 424, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.askW) + "x" + std::to_string(c.askH));
        UINT w = c.askW, h = c.askH;
        // Takes the box in and overwrites it with the size on offer. CopyPixels is then called
        // with that size, not with the box.
        ASSERT_EQ(S_OK, transform->GetClosestSize(&w, &h));
        EXPECT_EQ(c.w, w);
        EXPECT_EQ(c.h, h);
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        std::vector<uint8_t> out(size_t(w) * h * 3);
        ASSERT_EQ(S_OK, transform->CopyPixels(nullptr, w, h, &format, WICBitmapTransformRotate0, w * 3,
                                              UINT(out.size()), out.data()));
        pmstd::ifstream in(fixtures::OpenBytes(file));
        // The reader gets the original box, not the answer of GetClosestSize, so the two must
        // arrive at the same reduction independently.
        const nef::Picture reduced = nef::LoadPicture(
            in, {nef::Which::Largest, int32_t(c.askW), int32_t(c.askH), nef::Decode::ReducedForBox});
        ASSERT_EQ(nef::LoadFailure::None, reduced.failure);
        EXPECT_TRUE(FromImage(reduced.image).bgr == out) << "not the reduced decode";

        // A quarter turn: the rectangle lies in the scaled picture, the
        // buffer holds it turned.
        const WICRect part{1, 2, int(w) - 3, int(h) - 5};
        std::vector<uint8_t> turned(size_t(part.Width) * part.Height * 3);
        // The stride follows the turned picture, whose rows are as long as the part is high: a
        // 50x75 part fills 50 rows of 75 pixels, 225 bytes each.
        ASSERT_EQ(S_OK, transform->CopyPixels(&part, w, h, &format, WICBitmapTransformRotate90, UINT(part.Height) * 3,
                                              UINT(turned.size()), turned.data()));
        bool same = true;
        for (int y = 0; y < part.Height && same; ++y)
            for (int x = 0; x < part.Width && same; ++x) {
                const uint8_t* from = &out[(size_t(part.Y + y) * w + part.X + x) * 3];
                // Pixel (x, y) of the part lands in row x, column Height - 1 - y. With a height of
                // 75, the top left pixel goes to column 74 of row 0, the top right, as a clockwise
                // turn demands.
                const uint8_t* to = &turned[(size_t(x) * part.Height + (part.Height - 1 - y)) * 3];
                same = from[0] == to[0] && from[1] == to[1] && from[2] == to[2];
            }
        EXPECT_TRUE(same) << "not turned a quarter clockwise";
    }

    BOOL supported = FALSE;
    for (WICBitmapTransformOptions t : {WICBitmapTransformRotate0, WICBitmapTransformRotate90, WICBitmapTransformRotate180,
                                        WICBitmapTransformRotate270, WICBitmapTransformFlipHorizontal,
                                        WICBitmapTransformFlipVertical}) {
        EXPECT_EQ(S_OK, transform->DoesSupportTransform(t, &supported));
        EXPECT_TRUE(supported) << t;
    }
    // A turn combined with a flip is declined through the flag, not through the HRESULT: the
    // question itself still succeeds.
    EXPECT_EQ(S_OK, transform->DoesSupportTransform(
                        WICBitmapTransformOptions(WICBitmapTransformRotate90 | WICBitmapTransformFlipHorizontal), &supported));
    EXPECT_FALSE(supported);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    EXPECT_EQ(S_OK, transform->GetClosestPixelFormat(&format));
    EXPECT_TRUE(IsEqualGUID(GUID_WICPixelFormat24bppBGR, format));
    format = GUID_WICPixelFormat32bppBGRA;
    uint8_t byte[3];
    // The buffer holds only three bytes, so the wrong format has to be refused before any pixel is
    // written.
    EXPECT_EQ(WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT,
              transform->CopyPixels(nullptr, 424, 640, &format, WICBitmapTransformRotate0, 424 * 3, 3, byte));
    format = GUID_WICPixelFormat24bppBGR;
    EXPECT_EQ(E_INVALIDARG, transform->CopyPixels(nullptr, 300, 300, &format, WICBitmapTransformRotate0, 900,
                                                  900 * 300, nullptr))
        << "a size it does not decode to";
}

TEST_F(Wic, CopyPixelsChecksAsTheSystemsDecodersDo) {
    const fixtures::Bytes file = fixtures::MakeNef(Sample(fixtures::ByteOrder::Big, 1));
    auto [decoder, frame] = Open(file);
    ASSERT_TRUE(frame);
    const Picture whole = Pixels(frame.Get());
    ASSERT_EQ(640, whole.width);

    // Odd rectangles copy exactly their part.
    for (const WICRect& r : {WICRect{0, 0, 1, 1}, WICRect{639, 423, 1, 1}, WICRect{3, 5, 317, 211}, WICRect{1, 0, 639, 424}}) {
        // The rectangles cover the first pixel, the last pixel at (639, 423), an odd-sized piece
        // of the interior, and everything but the first column.
        const Picture part = Pixels(frame.Get(), &r);
        bool same = true;
        // Rows are compared one at a time because the part is packed while its source rows lie 640
        // pixels apart. For the part at (3, 5), row 0 starts at byte (5 * 640 + 3) * 3 = 9609 of
        // the whole.
        for (int y = 0; y < r.Height && same; ++y)
            same = std::equal(part.bgr.begin() + size_t(y) * r.Width * 3, part.bgr.begin() + size_t(y + 1) * r.Width * 3,
                              whole.bgr.begin() + (size_t(r.Y + y) * 640 + r.X) * 3);
        EXPECT_TRUE(same) << r.X << "," << r.Y << " " << r.Width << "x" << r.Height;
    }
    // As large as the whole frame, so a bad case that is accepted by mistake still has room to
    // write and shows up as a failed expectation.
    std::vector<uint8_t> buffer(640 * 3 * 424);
    // Each entry breaks one rule and keeps the others. The first four give enough stride and size
    // for their rectangle, so only its position or extent can be the cause; the last three lie
    // inside the frame and fall short in stride or size.
    const struct {
        WICRect rect;
        UINT stride;
        UINT size;
    } bad[] = {
        {{0, 0, 641, 1}, 641 * 3, 641 * 3},       // wider than the frame
        {{-1, 0, 10, 10}, 30, 300},               // starts outside
        {{600, 400, 41, 1}, 41 * 3, 41 * 3},      // runs past the right edge
        {{0, 420, 1, 5}, 3, 15},                  // past the bottom
        {{0, 0, 10, 2}, 29, 300},                 // stride shorter than a row
        {{0, 0, 10, 2}, 30, 59},                  // buffer one byte short
        {{0, 0, 640, 424}, 1920, 1920 * 423},     // a row short
    };
    for (const auto& c : bad)
        EXPECT_EQ(E_INVALIDARG, frame->CopyPixels(&c.rect, c.stride, c.size, buffer.data()))
            << c.rect.X << "," << c.rect.Y << " " << c.rect.Width << "x" << c.rect.Height;
    // The last row needs only its own bytes, not a whole stride.
    const WICRect two{0, 0, 10, 2};
    // Two rows of 10 pixels at a stride of 64 need 64 + 30 = 94 bytes; demanding 128 would turn
    // away a valid caller.
    EXPECT_EQ(S_OK, frame->CopyPixels(&two, 64, 64 + 30, buffer.data()));
    EXPECT_EQ(E_INVALIDARG, frame->CopyPixels(nullptr, 1920, 1920 * 424, nullptr));
}

TEST_F(Wic, ComponentInfoReadsTheRegistration) {
    ComPtr<IWICComponentInfo> component;
    ASSERT_EQ(S_OK, Factory()->CreateComponentInfo(pixmoor::CLSID_NefBitmapDecoder, &component));
    ComPtr<IWICBitmapDecoderInfo> info;
    // CreateComponentInfo returns the general interface; the decoder's own fields need this
    // narrower one.
    ASSERT_EQ(S_OK, component.As(&info));
    // The four text getters share one signature, so a member function pointer lets a single helper
    // call them all. The buffer starts zeroed and so reads as empty text if a getter fails.
    auto text = [&](HRESULT (STDMETHODCALLTYPE IWICBitmapDecoderInfo::*get)(UINT, WCHAR*, UINT*)) {
        WCHAR buffer[256] = {};
        UINT length = 0;
        EXPECT_EQ(S_OK, ((*info.Get()).*get)(256, buffer, &length));
        return WideToAnsi(buffer);
    };
    EXPECT_EQ("Pixmoor NEF Decoder", text(&IWICBitmapDecoderInfo::GetFriendlyName));
    EXPECT_EQ("Brambleco", text(&IWICBitmapDecoderInfo::GetAuthor));
    EXPECT_EQ(".nef", text(&IWICBitmapDecoderInfo::GetFileExtensions));
    EXPECT_EQ("image/x-nikon-nef", text(&IWICBitmapDecoderInfo::GetMimeTypes));
    GUID guid{};
    EXPECT_EQ(S_OK, info->GetContainerFormat(&guid));
    EXPECT_EQ(Text(pixmoor::GUID_ContainerFormatNef), Text(guid));
    EXPECT_EQ(S_OK, info->GetVendorGUID(&guid));
    EXPECT_EQ(Text(pixmoor::GUID_VendorBrambleco), Text(guid));
    UINT formats = 0;
    // A count of zero with no array only asks how many formats there are.
    EXPECT_EQ(S_OK, info->GetPixelFormats(0, nullptr, &formats));
    EXPECT_EQ(1u, formats);
    // Wine 8 answers the Support* flags with E_NOTIMPL without reading them.
    BOOL flag = TRUE;
    const HRESULT multiframe = info->DoesSupportMultiframe(&flag);
    if (multiframe != E_NOTIMPL) {
        EXPECT_EQ(S_OK, multiframe);
        EXPECT_FALSE(flag);
    }

    UINT count = 0, bytes = 0;
    // The first call only measures. The byte count covers the array and the pattern and mask bytes
    // its entries point to, so everything lies in one block, and storage must live as long as
    // patterns is read.
    ASSERT_EQ(S_OK, info->GetPatterns(0, nullptr, &count, &bytes));
    ASSERT_EQ(2u, count);
    std::vector<uint8_t> storage(bytes);
    auto* patterns = reinterpret_cast<WICBitmapPattern*>(storage.data());
    ASSERT_EQ(S_OK, info->GetPatterns(bytes, patterns, &count, &bytes));
    // The TIFF signature in both byte orders: the number 42 has its low byte first after II and
    // last after MM. The loop expects the little-endian pattern first.
    const uint8_t little[4] = {'I', 'I', 42, 0}, big[4] = {'M', 'M', 0, 42};
    for (UINT i = 0; i < count; ++i) {
        EXPECT_EQ(0u, patterns[i].Position.QuadPart);
        ASSERT_EQ(4u, patterns[i].Length);
        EXPECT_EQ(0, std::memcmp(patterns[i].Pattern, i == 0 ? little : big, 4));
        // A mask of all ones means that all four bytes must match exactly.
        EXPECT_EQ(0xFFFFFFFFu, *reinterpret_cast<const uint32_t*>(patterns[i].Mask));
    }
}

// Registered "Both": in the multithreaded apartment several threads copy
// from one frame at once, at different sizes, and each gets its own.
TEST(WicThreads, OneFrameCopiedFromSeveralThreads) {
    // Sets up COM itself instead of using the fixture, because the frame has to be created in the
    // multithreaded apartment that the workers join.
    HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ASSERT_TRUE(SUCCEEDED(init));
    {
        // The inner block releases every COM pointer before the CoUninitialize that ends the test.
        const fixtures::Bytes file = fixtures::MakeNef(Sample(fixtures::ByteOrder::Big, 3));
        // A named object instead of the structured binding used elsewhere, which a C++17 lambda
        // may not capture.
        const Opened opened = Open(file);  // the threads capture its frame
        const ComPtr<IWICBitmapFrameDecode>& frame = opened.frame;
        ASSERT_TRUE(frame);
        ComPtr<IWICBitmapSourceTransform> transform;
        ASSERT_EQ(S_OK, frame.As(&transform));
        const Picture whole = Pixels(frame.Get());
        // Orientation 3 does not swap the sides, so half of 640x424 is 320x212, at 960 bytes a
        // row. This copy and whole are made before the threads start and are only read afterwards.
        std::vector<uint8_t> half(320 * 212 * 3);
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        ASSERT_EQ(S_OK, transform->CopyPixels(nullptr, 320, 212, &format, WICBitmapTransformRotate0, 960,
                                              UINT(half.size()), half.data()));
        // Counted atomically because four threads may raise it; the one check comes after they
        // have all joined.
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                // Each thread has to enter the apartment itself before it touches the shared
                // frame, and leaves it again when its loop is done.
                CoInitializeEx(nullptr, COINIT_MULTITHREADED);
                for (int i = 0; i < 10; ++i) {
                    // Even threads copy the full size and odd ones the half size, ten times each.
                    // A decode kept for one size and handed to a caller of the other would differ
                    // from its reference.
                    if (t % 2 == 0) {
                        std::vector<uint8_t> out(whole.bgr.size());
                        if (frame->CopyPixels(nullptr, 640 * 3, UINT(out.size()), out.data()) != S_OK || out != whole.bgr)
                            ++wrong;
                    } else {
                        std::vector<uint8_t> out(half.size());
                        WICPixelFormatGUID f = GUID_WICPixelFormat24bppBGR;
                        if (transform->CopyPixels(nullptr, 320, 212, &f, WICBitmapTransformRotate0, 960, UINT(out.size()),
                                                  out.data()) != S_OK ||
                            out != half)
                            ++wrong;
                    }
                }
                CoUninitialize();
            });
        // The threads hold references to locals of this block, so they must finish before it ends.
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(0, wrong.load());
    }
    CoUninitialize();
}

// Damaged files and failing streams: an HRESULT, never a crash, and only
// a frame that copies or fails cleanly.
void TryEverything(const fixtures::Bytes& bytes, const StreamFaults& faults, int& opened) {
    ComPtr<IWICBitmapDecoder> decoder;
    // Refusing to open is a valid outcome for damaged input; opened counts just the files that got
    // past this point.
    if (FAILED(FromStream(bytes, decoder, faults))) return;
    ++opened;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, &frame))) return;
    UINT w = 0, h = 0;
    // Dimensions from a damaged file may be absurd. The limit of 64 << 20 is 67108864 pixels,
    // about 201 million bytes at three each, and the 64-bit product keeps a huge width and height
    // from wrapping round to a small number.
    if (FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0 || uint64_t(w) * h > 64u << 20) return;
    std::vector<uint8_t> buffer(size_t(w) * 3 * h);
    const HRESULT hr = frame->CopyPixels(nullptr, w * 3, UINT(buffer.size()), buffer.data());
    // Rules out other success codes such as S_FALSE: a copy is either complete or an error.
    EXPECT_TRUE(hr == S_OK || FAILED(hr));
    // Only our reader: Wine 8's own TIFF query reader dereferences a null
    // block reader on a lookup.
    ComPtr<IWICMetadataQueryReader> reader;
    GUID format{};
    if (SUCCEEDED(decoder->GetContainerFormat(&format)) && IsEqualGUID(format, pixmoor::GUID_ContainerFormatNef) &&
        SUCCEEDED(frame->GetMetadataQueryReader(&reader))) {
        PROPVARIANT v;
        PropVariantInit(&v);
        // The result is ignored, as all that matters is that the lookup returns. Initialising the
        // variant first makes clearing it valid even if nothing was stored.
        reader->GetMetadataByName(L"/ifd/{ushort=271}", &v);
        PropVariantClear(&v);
    }
    ComPtr<IWICBitmapSource> thumbnail;
    decoder->GetThumbnail(&thumbnail);
}

TEST_F(Wic, HostileStreamsGiveHresults) {
    const fixtures::Bytes file = fixtures::MakeNef(SampleNef());
    StreamFaults cases[5];
    // Each case sets a single fault. The 8 in the next one is the length of the TIFF header, the 7
    // in the last is one byte less than that.
    cases[0].failFrom = file.size() / 2;
    cases[1].failFrom = 8;
    cases[2].statSize = file.size() * 4;
    cases[3].statFails = true;
    cases[4].maxRead = 7;
    int opened = 0;
    for (const StreamFaults& faults : cases) TryEverything(file, faults, opened);
    // If no case opened, the steps after opening would never have run and the loop would prove
    // little.
    EXPECT_GT(opened, 0);

    const fs::path folder = Corpus() / "bad-tiff";
    // The skip comes after the generated cases, so those run even where the corpus is absent.
    if (!fs::is_directory(folder)) GTEST_SKIP() << "corpus not found at " << folder.string();
    int files = 0;
    opened = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        TryEverything(fixtures::ReadFile(entry.path().string()), {}, opened);
        ++files;
    }
    // An empty folder must fail instead of passing unnoticed. How many of the files open is only
    // printed, as no number is required.
    EXPECT_GT(files, 0);
    std::printf("bad-tiff: %d files, %d opened by the factory\n", files, opened);
}

TEST_F(Wic, CameraWrittenTiffs) {
    PM_SKIP_WITHOUT_CAMERA_FILES();
    for (const testsupport::CameraFile& c : testsupport::kCameraFiles) {
        SCOPED_TRACE(c.file);
        const fixtures::Bytes tiff = testsupport::CameraTiff(c);
        ASSERT_FALSE(tiff.empty());
        ComPtr<IWICBitmapDecoder> decoder;
        if (c.thumbnailBytes == 0) {
            // The D1X's TIFF has no picture the reader decodes: not ours.
            if (SUCCEEDED(FromStream(tiff, decoder))) {
                // A failure to open is accepted here as well; what must not happen is that our
                // decoder claims the file.
                EXPECT_NE(Text(pixmoor::GUID_ContainerFormatNef), Text(Container(decoder.Get())));
            }
            continue;
        }
        ASSERT_EQ(S_OK, FromStream(tiff, decoder));
        EXPECT_EQ(Text(pixmoor::GUID_ContainerFormatNef), Text(Container(decoder.Get())));
        ComPtr<IWICBitmapFrameDecode> frame = Frame(decoder.Get());
        ASSERT_TRUE(frame);
        // The same comparison as for the generated files, now with directories laid out by real
        // cameras.
        EXPECT_TRUE(Largest(tiff) == Pixels(frame.Get()));
    }
}

// Before regsvr32 and after /u: the factory never reaches the decoder.
TEST(WicUnregistered, NefsAreNotOurs) {
    // A plain TEST has no fixture, so the apartment is a local. Declared first, it is destroyed
    // last, after the pointers below are released.
    Apartment apartment;
    const fixtures::Bytes file = fixtures::MakeNef(SampleNef());
    fixtures::TempFile onDisk(file);
    ComPtr<IWICBitmapDecoder> byName, byStream;
    // Opening may fail or may end at the TIFF decoder, since a NEF is built as a TIFF; both are
    // right as long as the container is not ours.
    if (SUCCEEDED(FromFile(onDisk.path(), byName))) {
        EXPECT_EQ(Text(GUID_ContainerFormatTiff), Text(Container(byName.Get())));
    }
    if (SUCCEEDED(FromStream(file, byStream))) {
        EXPECT_EQ(Text(GUID_ContainerFormatTiff), Text(Container(byStream.Get())));
    }
    ComPtr<IWICComponentInfo> component;
    // With no registration the factory cannot describe the class id, which shows that the entry is
    // gone and not merely passed over.
    EXPECT_TRUE(FAILED(Factory()->CreateComponentInfo(pixmoor::CLSID_NefBitmapDecoder, &component)));
}

}  // namespace
}  // namespace comtest
