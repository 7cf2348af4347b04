#include "imaging/resample.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace imaging {
namespace {

// The source pixels that make up each destination pixel along one axis, with
// integer weights that add up to `total` for every destination pixel.
struct AxisTaps {
    std::vector<size_t> first;  // destination pixel i uses taps first[i] .. first[i+1]-1
    std::vector<int32_t> index;
    std::vector<uint64_t> weight;
    uint64_t total = 1;

    void Add(int32_t sourceIndex, uint64_t w) {
        if (w == 0) return;
        index.push_back(sourceIndex);
        weight.push_back(w);
    }
};

// Shrinking: destination pixel i covers source span [i*L/D, (i+1)*L/D).
// Scaled by D everything is an integer: i covers [i*L, (i+1)*L) and source
// pixel j covers [j*D, (j+1)*D), so each overlap is an exact weight.
void AreaTaps(int64_t sourceLength, int64_t destLength, AxisTaps& taps) {
    const int64_t L = sourceLength, D = destLength;
    taps.total = uint64_t(L);
    for (int64_t i = 0; i < D; ++i) {
        taps.first.push_back(taps.index.size());
        const int64_t lo = i * L, hi = (i + 1) * L;
        for (int64_t j = lo / D; j * D < hi; ++j) {
            const int64_t from = j * D > lo ? j * D : lo;
            const int64_t to = (j + 1) * D < hi ? (j + 1) * D : hi;
            taps.Add(int32_t(j), uint64_t(to - from));
        }
    }
    taps.first.push_back(taps.index.size());
}

// The DCT scale M/8 a reduced length n of a full length F comes from:
// libjpeg makes ceil(F*M/8) pixels, each standing for 8/M full-size ones,
// the last for what is left. 0 when no scale gives n. Below 8 pixels two
// scales can give the same n; the powers of two are tried first, so that
// pictures reduced by 1/2, 1/4 or 1/8 always keep their exact weights.
int64_t DctEighthsOf(int64_t F, int64_t n) {
    for (int64_t m : {1, 2, 4, 3, 5, 6, 7})
        if ((F * m + 7) / 8 == n) return m;
    return 0;
}

// The weights of an axis divided by their common factor with the total:
// every quotient rounds the same (to nearest, halves up), and small totals
// let the 16-bit code take the axis.
void DivideByCommonFactor(AxisTaps& taps) {
    uint64_t common = taps.total;
    for (uint64_t w : taps.weight) common = std::gcd(common, w);
    if (common <= 1) return;
    for (uint64_t& w : taps.weight) w /= common;
    taps.total /= common;
}

// Shrinking from a reduced picture: destination pixel i covers full-size
// span [x0 + i*L/D, x0 + (i+1)*L/D). Reduced pixel j covers full-size
// [j*8/M, min((j+1)*8/M, F)) at a DCT scale M/8, else an equal share
// [j*F/n, (j+1)*F/n). Scaled by D*m (m = M at a DCT scale, n otherwise)
// every bound is an integer. The weights of an axis are divided by their
// common factor, so that the two axes' totals multiply without overflow
// (and a scale of 1/2, 1/4 or 1/8 gives the weights it always gave).
void ReducedAreaTaps(int64_t x0, int64_t L, int64_t D, int64_t F, int64_t n, AxisTaps& taps) {
    const int64_t eighths = DctEighthsOf(F, n);
    const int64_t m = eighths ? eighths : n;
    const int64_t unit = eighths ? 8 * D : F * D;  // a whole reduced pixel, scaled
    auto edge = [&](int64_t j) { return eighths ? std::min(j * 8, F * eighths) * D : j * unit; };
    for (int64_t i = 0; i < D; ++i) {
        taps.first.push_back(taps.index.size());
        const int64_t lo = (x0 * D + i * L) * m, hi = (x0 * D + (i + 1) * L) * m;
        for (int64_t j = std::min(lo / unit, n - 1); j < n && edge(j) < hi; ++j) {
            const int64_t from = std::max(edge(j), lo);
            const int64_t to = std::min(edge(j + 1), hi);
            if (to > from) taps.Add(int32_t(j), uint64_t(to - from));
        }
    }
    taps.first.push_back(taps.index.size());
    taps.total = uint64_t(L * m);
    DivideByCommonFactor(taps);
}

// Growing: the centre of destination pixel i lies at source coordinate
// (2i+1)*L/(2D) - 1/2; it is interpolated between the two nearest source
// centres, and clamped to the edge pixels beyond the outer centres.
void BilinearTaps(int64_t sourceLength, int64_t destLength, AxisTaps& taps) {
    const int64_t L = sourceLength, D = destLength, den = 2 * D;
    taps.total = uint64_t(den);
    for (int64_t i = 0; i < D; ++i) {
        taps.first.push_back(taps.index.size());
        const int64_t num = (2 * i + 1) * L - D;
        if (num <= 0) {
            taps.Add(0, uint64_t(den));
            continue;
        }
        const int64_t x0 = num / den, frac = num % den;
        if (x0 >= L - 1) {
            taps.Add(int32_t(L - 1), uint64_t(den));
        } else {
            taps.Add(int32_t(x0), uint64_t(den - frac));
            taps.Add(int32_t(x0 + 1), uint64_t(frac));
        }
    }
    taps.first.push_back(taps.index.size());
}

AxisTaps MakeTaps(int32_t sourceLength, int32_t destLength) {
    AxisTaps taps;
    taps.first.reserve(size_t(destLength) + 1);
    if (sourceLength > destLength) {
        AreaTaps(sourceLength, destLength, taps);
        DivideByCommonFactor(taps);
    } else if (sourceLength < destLength) {
        BilinearTaps(sourceLength, destLength, taps);
    } else {
        for (int32_t i = 0; i < destLength; ++i) {
            taps.first.push_back(taps.index.size());
            taps.Add(i, 1);
        }
        taps.first.push_back(taps.index.size());
    }
    return taps;
}

// The taps of one axis as runs: destination pixel i takes count[i]
// consecutive source pixels from start[i] on, with weights from
// weight[offset[i]] on. Every axis here takes consecutive pixels, and runs
// let the inner loops go without an index per tap.
template <class Sum>
struct Runs {
    std::vector<int32_t> start;
    std::vector<uint32_t> count;
    std::vector<size_t> offset;
    std::vector<Sum> weight;

    explicit Runs(const AxisTaps& taps) {
        const size_t n = taps.first.size() - 1;
        start.resize(n);
        count.resize(n);
        offset.resize(n);
        weight.reserve(taps.weight.size());
        for (size_t i = 0; i < n; ++i) {
            const size_t from = taps.first[i], to = taps.first[i + 1];
            start[i] = from < to ? taps.index[from] : 0;
            count[i] = uint32_t(to - from);
            offset[i] = weight.size();
            for (size_t t = from; t < to; ++t) weight.push_back(Sum(taps.weight[t]));
        }
    }
};

// Whether the taps of an axis run over consecutive source pixels.
bool Consecutive(const AxisTaps& taps) {
    for (size_t i = 0; i + 1 < taps.first.size(); ++i)
        for (size_t t = taps.first[i] + 1; t < taps.first[i + 1]; ++t)
            if (taps.index[t] != taps.index[t - 1] + 1) return false;
    return true;
}

// One source row filtered horizontally: 3 weighted sums per destination
// column. The last two rows are kept, since neighbouring destination rows
// share their boundary rows.
template <class Sum>
class RowCache {
public:
    RowCache(const BgrView& source, const Rect& rect, const Runs<Sum>& columns, int32_t width)
        : source(source), rect(rect), columns(columns), width(width) {
        for (auto& slot : slots) slot.sums.resize(size_t(width) * 3);
    }

    const std::vector<Sum>& Row(int32_t sourceRow) {
        for (auto& slot : slots)
            if (slot.row == sourceRow) return slot.sums;
        Slot& slot = slots[next];
        next ^= 1;
        Filter(sourceRow, slot.sums);
        slot.row = sourceRow;
        return slot.sums;
    }

private:
    struct Slot {
        int32_t row = -1;
        std::vector<Sum> sums;
    };

    void Filter(int32_t sourceRow, std::vector<Sum>& sums) const {
        const uint8_t* line = source.pixels + uint64_t(rect.y + sourceRow) * source.stride +
                              uint64_t(rect.x) * 3;
        Sum* out = sums.data();
        for (int32_t x = 0; x < width; ++x, out += 3) {
            const uint8_t* p = line + size_t(columns.start[size_t(x)]) * 3;
            const Sum* w = columns.weight.data() + columns.offset[size_t(x)];
            Sum b = 0, g = 0, r = 0;
            for (uint32_t k = columns.count[size_t(x)]; k > 0; --k, p += 3, ++w) {
                b += p[0] * *w;
                g += p[1] * *w;
                r += p[2] * *w;
            }
            out[0] = b;
            out[1] = g;
            out[2] = r;
        }
    }

    const BgrView& source;
    const Rect& rect;
    const Runs<Sum>& columns;
    int32_t width;
    Slot slots[2];
    int next = 0;
};

// (sum + total / 2) / total for sums of at most 255 * total, without a
// 64-bit division per byte (tens of cycles each, the most of a small
// thumbnail's time): a floating-point estimate, corrected to the exact
// quotient.
class RoundedDivision {
public:
    explicit RoundedDivision(uint64_t total) : total_(total), half_(total / 2), inverse_(1.0 / double(total)) {}

    uint8_t operator()(uint64_t sum) const {
        const uint64_t n = sum + half_;
        uint64_t q = uint64_t(double(n) * inverse_);
        if (q * total_ > n) --q;
        else if ((q + 1) * total_ <= n) ++q;
        return uint8_t(q);
    }

private:
    uint64_t total_;
    uint64_t half_;
    double inverse_;
};

// A width x height picture of zeros. Throws std::bad_alloc when memory
// runs out.
DecodedImage Blank(int32_t width, int32_t height) {
    DecodedImage out;
    out.width = width;
    out.height = height;
    const uint64_t stride = out.Stride();
    if (stride > std::numeric_limits<size_t>::max() / uint64_t(height)) throw std::bad_alloc();
    out.pixels.reset(static_cast<uint8_t*>(std::calloc(size_t(stride * uint64_t(height)), 1)));
    if (!out.pixels) throw std::bad_alloc();
    return out;
}

}  // namespace

bool IsUsable(const BgrView& source) {
    return source.pixels != nullptr && source.width > 0 && source.height > 0 &&
           source.stride >= uint64_t(source.width) * 3;
}

bool Contains(const BgrView& source, const Rect& rect) {
    return rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 &&
           int64_t(rect.x) + rect.width <= source.width &&
           int64_t(rect.y) + rect.height <= source.height;
}

namespace {

// Area sums over the taps of both axes into target, in Sum, which holds
// 255 * total; origin is where the taps' indices start in source.
template <class Sum>
void ApplyIn(const BgrView& source, const Rect& origin, const AxisTaps& columnTaps, const AxisTaps& rows,
             uint64_t total, const PixelTarget& target) {
    const int32_t width = target.width;
    const RoundedDivision divide(total);
    const Runs<Sum> columns(columnTaps);
    RowCache<Sum> cache(source, origin, columns, width);
    std::vector<Sum> sums(size_t(width) * 3);
    const size_t values = sums.size();
    for (int32_t y = 0; y < target.height; ++y) {
        Sum* sum = sums.data();
        std::fill(sum, sum + values, Sum(0));
        for (size_t t = rows.first[size_t(y)]; t < rows.first[size_t(y) + 1]; ++t) {
            const Sum* filtered = cache.Row(rows.index[t]).data();
            const Sum w = Sum(rows.weight[t]);
            for (size_t k = 0; k < values; ++k) sum[k] += filtered[k] * w;
        }
        uint8_t* line = target.pixels + uint64_t(y) * target.stride;
        if (target.bytesPerPixel == 4) {
            for (int32_t x = 0; x < width; ++x, line += 4, sum += 3) {
                line[0] = divide(sum[0]);
                line[1] = divide(sum[1]);
                line[2] = divide(sum[2]);
                line[3] = 0xFF;
            }
        } else {
            for (size_t k = 0; k < values; ++k) line[k] = divide(sum[k]);
        }
    }
}

// floor(n / divisor) for n below 2^32 by a multiplication and shifts
// (Granlund and Montgomery's round-up method): m = ceil(2^(32+s) / d) with
// 2^s >= d lies in [2^32, 2^33), and only its low part is multiplied.
class ExactDivision32 {
public:
    explicit ExactDivision32(uint32_t divisor) {
        while ((uint64_t(1) << shift_) < divisor) ++shift_;
        const uint64_t m = ((uint64_t(1) << (32 + shift_)) + divisor - 1) / divisor;
        low_ = m - (uint64_t(1) << 32);
    }
    uint32_t operator()(uint32_t n) const { return uint32_t((uint64_t(n) + ((uint64_t(n) * low_) >> 32)) >> shift_); }
    uint32_t Low() const { return uint32_t(low_); }
    uint32_t Shift() const { return shift_; }

private:
    uint32_t shift_ = 0;
    uint64_t low_ = 0;
};

// The 32-bit path, rows first: each destination row is first the weighted
// sum of its source rows over contiguous bytes, then its columns are summed
// over that one row.

// a[i] = sum over k of line_k[i] * w[k], the plain way.
void SumRowsPlain(uint32_t* a, const uint8_t* line, uint64_t stride, const uint32_t* w, uint32_t count,
                  size_t span) {
    for (size_t i = 0; i < span; ++i) a[i] = line[i] * w[0];
    for (uint32_t k = 1; k < count; ++k) {
        line += stride;
        for (size_t i = 0; i < span; ++i) a[i] += line[i] * w[k];
    }
}

#ifdef __SSE2__
// The same two rows at a time: the bytes of both rows interleaved as 16-bit
// pairs, each pair times its two weights in one multiply-add. Weights must
// fit in 15 bits; a lone last row pairs with itself at weight 0.
void SumRowsSse2(uint32_t* a, const uint8_t* const* lines, const uint32_t* w, uint32_t count, size_t span) {
    const __m128i zero = _mm_setzero_si128();
    for (uint32_t k = 0; k < count; k += 2) {
        const bool pair = k + 1 < count;
        const uint8_t* l0 = lines[k];
        const uint8_t* l1 = pair ? lines[k + 1] : l0;
        const uint32_t w0 = w[k], w1 = pair ? w[k + 1] : 0;
        const __m128i weights = _mm_set1_epi32(int32_t(w0 | (w1 << 16)));
        size_t i = 0;
        for (; i + 16 <= span; i += 16) {
            const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l0 + i));
            const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l1 + i));
            const __m128i lo = _mm_unpacklo_epi8(x0, x1), hi = _mm_unpackhi_epi8(x0, x1);
            const __m128i s[4] = {_mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), weights),
                                  _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), weights),
                                  _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), weights),
                                  _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), weights)};
            __m128i* out = reinterpret_cast<__m128i*>(a + i);
            for (int q = 0; q < 4; ++q)
                _mm_storeu_si128(out + q, k == 0 ? s[q] : _mm_add_epi32(_mm_loadu_si128(out + q), s[q]));
        }
        for (; i < span; ++i) {
            const uint32_t v = l0[i] * w0 + l1[i] * w1;
            a[i] = k == 0 ? v : a[i] + v;
        }
    }
}
#endif

// The columns of one summed row into out: each destination pixel's taps
// over the row's 32-bit sums, rounded and divided.
void SumColumnsPlain(const uint32_t* a, const Runs<uint32_t>& columns, const ExactDivision32& divide, uint32_t half,
                     uint8_t* out, int32_t width, int32_t step) {
    for (int32_t x = 0; x < width; ++x, out += step) {
        const uint32_t* p = a + size_t(columns.start[size_t(x)]) * 3;
        const uint32_t* cw = columns.weight.data() + columns.offset[size_t(x)];
        uint32_t b = half, g = half, r = half;
        for (uint32_t k = columns.count[size_t(x)]; k > 0; --k, p += 3, ++cw) {
            b += p[0] * *cw;
            g += p[1] * *cw;
            r += p[2] * *cw;
        }
        out[0] = uint8_t(divide(b));
        out[1] = uint8_t(divide(g));
        out[2] = uint8_t(divide(r));
        if (step == 4) out[3] = 0xFF;
    }
}

#ifdef __SSE2__
// The same with a pixel's three sums in one vector: blue and red in the
// even 32-bit lanes, green in the odd, each multiplied into 64 bits. The
// row holds one spare sum after its last pixel, for the fourth lane.
void SumColumnsSse2(const uint32_t* a, const Runs<uint32_t>& columns, const ExactDivision32& divide, uint32_t half,
                    uint8_t* out, int32_t width, int32_t step) {
    const __m128i low = _mm_set1_epi32(int32_t(divide.Low()));
    const __m128i shift = _mm_cvtsi32_si128(int32_t(divide.Shift()));
    const __m128i start = _mm_set1_epi64x(int64_t(half));
    // In locals: out may alias anything, and the runs' own pointers would
    // be read again after every store.
    const int32_t* const first = columns.start.data();
    const uint32_t* const count = columns.count.data();
    const size_t* const offset = columns.offset.data();
    const uint32_t* const weight = columns.weight.data();
    for (int32_t x = 0; x < width; ++x, out += step) {
        const uint32_t* p = a + size_t(first[x]) * 3;
        const uint32_t* cw = weight + offset[x];
        __m128i even = start, odd = start;
        for (uint32_t k = count[x]; k > 0; --k, p += 3, ++cw) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i wk = _mm_set1_epi32(int32_t(*cw));
            even = _mm_add_epi64(even, _mm_mul_epu32(v, wk));
            odd = _mm_add_epi64(odd, _mm_mul_epu32(_mm_srli_epi64(v, 32), wk));
        }
        // n + (n * low >> 32) >> shift, as ExactDivision32 does.
        const __m128i qe = _mm_srl_epi64(_mm_add_epi64(even, _mm_srli_epi64(_mm_mul_epu32(even, low), 32)), shift);
        const __m128i qo = _mm_srl_epi64(_mm_add_epi64(odd, _mm_srli_epi64(_mm_mul_epu32(odd, low), 32)), shift);
        out[0] = uint8_t(_mm_cvtsi128_si32(qe));
        out[1] = uint8_t(_mm_cvtsi128_si32(qo));
        out[2] = uint8_t(_mm_cvtsi128_si32(_mm_srli_si128(qe, 8)));
        if (step == 4) out[3] = 0xFF;
    }
}
#endif

#ifdef __SSE2__
// Whether the vector code can take these taps: row weights in 15 bits.
bool VectorFits(const Runs<uint32_t>& rows) {
    for (uint32_t w : rows.weight)
        if (w > 0x7FFF) return false;
    return true;
}

// Destination rows over runs of consecutive source rows that only move on,
// fed source rows in order: which rows are wanted, the slot of each in a
// ring of as many rows as a destination row takes (slot r % slots still
// holds row r while any later destination row needs it), and the
// destination rows each row completes.
struct RowOrder {
    RowOrder(const AxisTaps& rowTaps, int32_t height) : rows(rowTaps), height(height) {
        for (uint32_t c : rows.count) slots = std::max(slots, c);
        const size_t last = size_t(height) - 1;
        end = rows.start[last] + int32_t(rows.count[last]);
    }

    // The source rows the destination takes: [Begin(), end).
    int32_t Begin() const { return rows.start[0]; }
    bool Done() const { return next == height; }
    bool Wanted(int32_t r) const { return !Done() && r >= rows.start[size_t(next)] && r < end; }
    uint32_t Slot(int32_t r) const { return uint32_t(r) % slots; }
    // Whether row r is the next destination row's last.
    bool Completes(int32_t r) const {
        return !Done() && rows.start[size_t(next)] + int32_t(rows.count[size_t(next)]) <= r + 1;
    }

    Runs<uint32_t> rows;
    int32_t height;
    uint32_t slots = 1;
    int32_t end = 0;
    int32_t next = 0;  // the next destination row to write
};

// The vector rows-first reduction as source rows come, in order: each
// destination row is summed as soon as its last source row is in. Rows that
// stay where they are (a whole picture) are read in place; others (a
// decoder's band, reused) are copied into a ring of as many rows as a
// destination row takes.
class RowsFirst32 {
public:
    RowsFirst32(const AxisTaps& columnTaps, const AxisTaps& rowTaps, uint32_t total, size_t span,
                const PixelTarget& target, bool rowsStay)
        : columns_(columnTaps),
          order_(rowTaps, target.height),
          divide_(total),
          half_(total / 2),
          span_(span),
          target_(target),
          acc_(span + 1),  // one spare for the vector columns
          lines_(order_.slots),
          taken_(order_.slots) {
        if (!rowsStay) ring_.resize(span_ * order_.slots);
    }

    int32_t Begin() const { return order_.Begin(); }
    int32_t End() const { return order_.end; }
    bool Done() const { return order_.Done(); }
    bool Fits() const { return VectorFits(order_.rows); }

    // Source row r, counted from the taps' origin, its pixels at line.
    void Row(int32_t r, const uint8_t* line) {
        if (!order_.Wanted(r)) return;
        const uint32_t slot = order_.Slot(r);
        if (!ring_.empty()) {
            std::memcpy(ring_.data() + span_ * slot, line, span_);
            line = ring_.data() + span_ * slot;
        }
        lines_[slot] = line;
        while (order_.Completes(r)) Emit(order_.next++);
    }

private:
    void Emit(int32_t y) {
        const Runs<uint32_t>& rows = order_.rows;
        const uint32_t count = rows.count[size_t(y)];
        const int32_t start = rows.start[size_t(y)];
        for (uint32_t k = 0; k < count; ++k) taken_[k] = lines_[order_.Slot(start + int32_t(k))];
        SumRowsSse2(acc_.data(), taken_.data(), rows.weight.data() + rows.offset[size_t(y)], count, span_);
        SumColumnsSse2(acc_.data(), columns_, divide_, half_, target_.pixels + uint64_t(y) * target_.stride,
                       target_.width, target_.bytesPerPixel);
    }

    Runs<uint32_t> columns_;
    RowOrder order_;
    ExactDivision32 divide_;
    uint32_t half_;
    size_t span_;
    PixelTarget target_;
    std::vector<uint32_t> acc_;
    std::vector<const uint8_t*> lines_;  // by slot
    std::vector<const uint8_t*> taken_;  // one destination row's, in order
    std::vector<uint8_t> ring_;
};
#endif

#ifdef __SSE2__
// Columns first, in 16 bits, where both axes' totals are small, as they are
// for a DCT-reduced picture (a few hundred at most): each source row is
// summed across its columns once, two source pixels per multiply-add, and
// kept as 16-bit values; each destination row then sums its source rows
// over contiguous values, two rows per multiply-add, and divides four
// values at a time. The sums are the same integers as the plain loops', so
// the bytes are too.
//
// A column sum h (at most 255 * the columns' total, below 65536) is kept as
// h - 32768 in a signed 16-bit lane; the rows' pass adds 32768 times its
// weights back.

constexpr int32_t kOffset16 = 32768;

// Whether the 16-bit code takes these taps: consecutive on both axes,
// column sums that fit 16 bits, row weights in 15 and a total whose sums
// stay far from 32 bits.
bool ColumnsFirstFits(const AxisTaps& columns, const AxisTaps& rows) {
    return columns.total <= 65535 / 255 && rows.total <= 0x7FFF && columns.total * rows.total <= (1u << 23) &&
           Consecutive(columns) && Consecutive(rows);
}

// The columns as pairs of consecutive source pixels, each pair's weights as
// 16-bit lanes w0 w1 w0 w1 w0 w1 0 0 (w1 = 0 for a lone last pixel). Every
// destination pixel has its first `perPixel` pairs (1 or 2; missing ones at
// weight 0) at the same place, so the pass over them all goes without a
// branch; the rest, when few pixels have them, are in a list of their own.
struct ColumnPairs {
    int perPixel = 1;
    std::vector<int32_t> pixel;    // perPixel per destination pixel: the pair's first source pixel
    std::vector<int16_t> weights;  // 8 lanes per pair
    std::vector<int32_t> moreFor;  // further pairs: the destination pixel,
    std::vector<int32_t> morePixel;    // the pair's first source pixel,
    std::vector<int16_t> moreWeights;  // and its weights

    explicit ColumnPairs(const Runs<uint32_t>& columns) {
        const size_t n = columns.start.size();
        size_t second = 0;  // pixels with a second pair
        for (uint32_t c : columns.count) second += c > 2;
        perPixel = second * 2 > n ? 2 : 1;
        pixel.reserve(n * size_t(perPixel));
        weights.reserve(n * size_t(perPixel) * 8);
        for (size_t x = 0; x < n; ++x) {
            const uint32_t* w = columns.weight.data() + columns.offset[x];
            const uint32_t count = columns.count[x];
            for (uint32_t k = 0; k < std::max(count, 2 * uint32_t(perPixel)); k += 2) {
                const int16_t w0 = int16_t(k < count ? w[k] : 0), w1 = int16_t(k + 1 < count ? w[k + 1] : 0);
                const bool own = k / 2 < uint32_t(perPixel);
                (own ? pixel : morePixel).push_back(columns.start[x] + int32_t(k < count ? k : 0));
                std::vector<int16_t>& to = own ? weights : moreWeights;
                to.insert(to.end(), {w0, w1, w0, w1, w0, w1, 0, 0});
                if (!own) moreFor.push_back(int32_t(x));
            }
        }
    }
};

// Two consecutive pixels' bytes at p times their weights: blue, green and
// red sums in lanes 0-2, 0 in lane 3. Reads 8 bytes.
inline __m128i PairSum(const uint8_t* p, const int16_t* weights) {
    const __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
    // b0 b1 g0 g1 r0 r1 (b1 b2)
    const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 6));
    return _mm_madd_epi16(pairs, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights)));
}

template <int kPerPixel>
void SumFirstPairs(const uint8_t* line, const ColumnPairs& pairs, int32_t width, size_t step, int16_t* out) {
    const __m128i offset = _mm_set1_epi32(kOffset16);
    const int32_t* pixel = pairs.pixel.data();
    const int16_t* weights = pairs.weights.data();
    for (int32_t x = 0; x < width; ++x, pixel += kPerPixel, weights += 8 * kPerPixel, out += step) {
        __m128i h = _mm_sub_epi32(PairSum(line + size_t(pixel[0]) * 3, weights), offset);
        if (kPerPixel == 2) h = _mm_add_epi32(h, PairSum(line + size_t(pixel[1]) * 3, weights + 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(h, h));
    }
}

// One source row's column sums, less the offset, as 16-bit lanes step lanes
// apart per destination pixel (at step 3 the next pixel's blue replaces the
// spare fourth). Reads 8 bytes from each pair's first pixel on: the caller
// makes sure they are there.
void SumColumns16(const uint8_t* line, const ColumnPairs& pairs, int32_t width, int32_t step, int16_t* out) {
    if (pairs.perPixel == 2) SumFirstPairs<2>(line, pairs, width, size_t(step), out);
    else SumFirstPairs<1>(line, pairs, width, size_t(step), out);
    // The further pairs add to the first three lanes. Stored as two 16-bit
    // lanes and one, so that no read spans two earlier stores (which would
    // wait for both to finish).
    for (size_t k = 0; k < pairs.moreFor.size(); ++k) {
        int16_t* at = out + size_t(pairs.moreFor[k]) * size_t(step);
        const __m128i before = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
        const __m128i h = _mm_add_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(before, before), 16),
                                        PairSum(line + size_t(pairs.morePixel[k]) * 3, pairs.moreWeights.data() + k * 8));
        const __m128i packed = _mm_packs_epi32(h, h);
        const int32_t blueGreen = _mm_cvtsi128_si32(packed);
        std::memcpy(at, &blueGreen, 4);
        at[2] = int16_t(_mm_extract_epi16(packed, 2));
    }
}

// floor(n / divisor) in four lanes, as ExactDivision32 does it.
inline __m128i Divide4(__m128i n, __m128i low, __m128i shift) {
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(n, low), 32);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(n, 32), low);
    const __m128i high = _mm_or_si128(even, _mm_and_si128(odd, _mm_set_epi32(-1, 0, -1, 0)));
    return _mm_srl_epi32(_mm_add_epi32(n, high), shift);
}

// The rows' part of one destination row: its source rows' column sums
// summed two rows per multiply-add, rounded, divided and saturated to
// bytes, 16 values at a time.
struct RowPass {
    const int16_t* const* lines;  // two per pair; a lone last row twice, at weight 0
    const uint32_t* pairWeights;  // w0 | w1 << 16
    uint32_t pairCount;
    __m128i bias;  // the offset times the weights, and half the total
    __m128i low;
    __m128i shift;
};

template <uint32_t kPairs>  // 0: pass.pairCount
inline __m128i SumRows16(const RowPass& pass, size_t i) {
    __m128i s0 = pass.bias, s1 = pass.bias, s2 = pass.bias, s3 = pass.bias;
    const uint32_t pairs = kPairs ? kPairs : pass.pairCount;
    for (uint32_t k = 0; k < pairs; ++k) {
        const __m128i w = _mm_set1_epi32(int32_t(pass.pairWeights[k]));
        const __m128i* r0 = reinterpret_cast<const __m128i*>(pass.lines[2 * k] + i);
        const __m128i* r1 = reinterpret_cast<const __m128i*>(pass.lines[2 * k + 1] + i);
        const __m128i a0 = _mm_loadu_si128(r0), b0 = _mm_loadu_si128(r1);
        const __m128i a1 = _mm_loadu_si128(r0 + 1), b1 = _mm_loadu_si128(r1 + 1);
        s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(a0, b0), w));
        s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(a0, b0), w));
        s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi16(a1, b1), w));
        s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi16(a1, b1), w));
    }
    s0 = Divide4(s0, pass.low, pass.shift);
    s1 = Divide4(s1, pass.low, pass.shift);
    s2 = Divide4(s2, pass.low, pass.shift);
    s3 = Divide4(s3, pass.low, pass.shift);
    return _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
}

// values bytes of one destination row at out; alpha is ORed into every
// byte (0xFF in each fourth byte for 4-byte pixels, else 0).
template <uint32_t kPairs>
void RowOut(const RowPass& pass, size_t values, __m128i alpha, uint8_t* out) {
    size_t i = 0;
    for (; i + 16 <= values; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(SumRows16<kPairs>(pass, i), alpha));
    if (i < values) {
        uint8_t tail[16];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tail), _mm_or_si128(SumRows16<kPairs>(pass, i), alpha));
        std::memcpy(out + i, tail, values - i);
    }
}

// The reduction as source rows come, in order: each row's column sums go
// into a ring, and each destination row is written as soon as its last
// source row is in.
class ColumnsFirst16 {
public:
    ColumnsFirst16(const AxisTaps& columnTaps, const AxisTaps& rowTaps, const PixelTarget& target)
        : columns_(columnTaps),
          order_(rowTaps, target.height),
          pairs_(columns_),
          total_(uint32_t(columnTaps.total * rowTaps.total)),
          divide_(total_),
          target_(target),
          values_(size_t(target.width) * size_t(target.bytesPerPixel)),
          padded_((values_ + 15) / 16 * 16 + 4) {  // whole 16-value steps, the last pixel's spare lane
        ring_.resize(padded_ * order_.slots);
        const uint32_t pairs = (order_.slots + 1) / 2;
        lines_.resize(2 * pairs);
        pairWeights_.resize(pairs);
    }

    // The source rows the destination takes: [Begin(), End()).
    int32_t Begin() const { return order_.Begin(); }
    int32_t End() const { return order_.end; }
    bool Done() const { return order_.Done(); }

    // Source row r, counted from the taps' origin, its pixels at line; 8
    // bytes can be read from each pair's first pixel on.
    void Row(int32_t r, const uint8_t* line) {
        if (!order_.Wanted(r)) return;
        SumColumns16(line, pairs_, target_.width, target_.bytesPerPixel, ring_.data() + padded_ * order_.Slot(r));
        while (order_.Completes(r)) Emit(order_.next++);
    }

private:
    void Emit(int32_t y) {
        const Runs<uint32_t>& rows = order_.rows;
        const uint32_t count = rows.count[size_t(y)];
        const int32_t start = rows.start[size_t(y)];
        const uint32_t* w = rows.weight.data() + rows.offset[size_t(y)];
        auto line = [&](int32_t r) { return ring_.data() + padded_ * order_.Slot(r); };
        uint32_t weightSum = 0;
        for (uint32_t k = 0; k < count; k += 2) {
            const bool pair = k + 1 < count;
            lines_[k] = line(start + int32_t(k));
            lines_[k + 1] = pair ? line(start + int32_t(k) + 1) : lines_[k];
            pairWeights_[k / 2] = w[k] | (pair ? w[k + 1] << 16 : 0);
            weightSum += w[k] + (pair ? w[k + 1] : 0);
        }
        const RowPass pass{lines_.data(),
                           pairWeights_.data(),
                           (count + 1) / 2,
                           _mm_set1_epi32(int32_t(uint32_t(kOffset16) * weightSum + total_ / 2)),
                           _mm_set1_epi32(int32_t(divide_.Low())),
                           _mm_cvtsi32_si128(int32_t(divide_.Shift()))};
        const __m128i alpha = _mm_set1_epi32(target_.bytesPerPixel == 4 ? int32_t(0xFF000000u) : 0);
        uint8_t* out = target_.pixels + uint64_t(y) * target_.stride;
        if (pass.pairCount == 1) RowOut<1>(pass, values_, alpha, out);
        else if (pass.pairCount == 2) RowOut<2>(pass, values_, alpha, out);
        else RowOut<0>(pass, values_, alpha, out);
    }

    Runs<uint32_t> columns_;
    RowOrder order_;
    ColumnPairs pairs_;
    uint32_t total_;
    ExactDivision32 divide_;
    PixelTarget target_;
    size_t values_;
    size_t padded_;
    std::vector<int16_t> ring_;
    std::vector<const int16_t*> lines_;
    std::vector<uint32_t> pairWeights_;
};

void ApplyColumnsFirst16(const BgrView& source, const Rect& origin, const AxisTaps& columnTaps,
                         const AxisTaps& rowTaps, const PixelTarget& target) {
    ColumnsFirst16 reduction(columnTaps, rowTaps, target);
    // The source's last row, with room after it for the 8-byte reads.
    std::vector<uint8_t> lastLine(size_t(origin.width) * 3 + 8);
    const uint8_t* const first = source.pixels + uint64_t(origin.y) * source.stride + uint64_t(origin.x) * 3;
    for (int32_t r = reduction.Begin(); r < reduction.End(); ++r) {
        const uint8_t* line = first + uint64_t(r) * source.stride;
        if (origin.y + r == source.height - 1) {
            std::memcpy(lastLine.data(), line, size_t(origin.width) * 3);
            line = lastLine.data();
        }
        reduction.Row(r, line);
    }
}
#endif

void ApplyRowsFirst(const BgrView& source, const Rect& origin, const AxisTaps& columnTaps, const AxisTaps& rowTaps,
                    uint32_t total, const PixelTarget& target, Kernel kernel) {
    const size_t span = size_t(origin.width) * 3;
    const uint8_t* const first = source.pixels + uint64_t(origin.y) * source.stride + uint64_t(origin.x) * 3;
#ifdef __SSE2__
    if (kernel == Kernel::Fastest) {
        RowsFirst32 reduction(columnTaps, rowTaps, total, span, target, true);
        if (reduction.Fits()) {
            for (int32_t r = reduction.Begin(); r < reduction.End(); ++r)
                reduction.Row(r, first + uint64_t(r) * source.stride);
            return;
        }
    }
#else
    (void)kernel;
#endif
    const Runs<uint32_t> columns(columnTaps);
    const Runs<uint32_t> rows(rowTaps);
    const ExactDivision32 divide(total);
    const uint32_t half = total / 2;
    std::vector<uint32_t> acc(span);
    for (int32_t y = 0; y < target.height; ++y) {
        const uint32_t* w = rows.weight.data() + rows.offset[size_t(y)];
        SumRowsPlain(acc.data(), first + uint64_t(rows.start[size_t(y)]) * source.stride, source.stride, w,
                     rows.count[size_t(y)], span);
        SumColumnsPlain(acc.data(), columns, divide, half, target.pixels + uint64_t(y) * target.stride, target.width,
                        target.bytesPerPixel);
    }
}

// Whether the rows-first code takes these taps: consecutive rows and a total
// whose sums stay below 32 bits.
bool RowsFirstFits(const AxisTaps& rows, uint64_t total) {
    return total <= std::numeric_limits<uint32_t>::max() / 256 && Consecutive(rows);
}

// The product of the axes' totals, the divisor of every sum; false when
// 255 times it would not fit 64 bits or the columns are not consecutive.
bool ReductionTotal(const AxisTaps& columns, const AxisTaps& rows, uint64_t& total) {
    const uint64_t maxSum = std::numeric_limits<uint64_t>::max() / 255;
    if (columns.total > maxSum / rows.total || !Consecutive(columns)) return false;
    total = columns.total * rows.total;
    return true;
}

bool Apply(const BgrView& source, const Rect& origin, const AxisTaps& columns, const AxisTaps& rows,
           const PixelTarget& target, Kernel kernel) {
    uint64_t total = 0;
    if (!ReductionTotal(columns, rows, total)) return false;
#ifdef __SSE2__
    if (kernel == Kernel::Fastest && ColumnsFirstFits(columns, rows)) {
        ApplyColumnsFirst16(source, origin, columns, rows, target);
        return true;
    }
#endif
    // 32-bit sums where they cannot overflow: half the memory traffic, and
    // the compiler's vector code for the rows.
    if (RowsFirstFits(rows, total))
        ApplyRowsFirst(source, origin, columns, rows, uint32_t(total), target, kernel);
    else if (total <= std::numeric_limits<uint32_t>::max() / 255)
        ApplyIn<uint32_t>(source, origin, columns, rows, total, target);
    else
        ApplyIn<uint64_t>(source, origin, columns, rows, total, target);
    return true;
}

bool UsableTarget(const PixelTarget& t) {
    return t.pixels != nullptr && t.width > 0 && t.height > 0 && (t.bytesPerPixel == 3 || t.bytesPerPixel == 4) &&
           t.stride >= uint64_t(t.width) * uint64_t(t.bytesPerPixel);
}

PixelTarget TargetOf(DecodedImage& image) {
    return PixelTarget{image.pixels.get(), image.width, image.height, image.Stride(), 3};
}

}  // namespace

DecodedImage Resample(const BgrView& source, const Rect& rect, int32_t width, int32_t height, Kernel kernel) {
    if (!IsUsable(source) || !Contains(source, rect) || width <= 0 || height <= 0) return {};

    // Same size: the area average of one pixel is that pixel.
    if (width == rect.width && height == rect.height) {
        DecodedImage out = Blank(width, height);
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(out.pixels.get() + uint64_t(y) * out.Stride(),
                        source.pixels + uint64_t(rect.y + y) * source.stride + uint64_t(rect.x) * 3,
                        size_t(width) * 3);
        return out;
    }
    DecodedImage out = Blank(width, height);
    if (!Apply(source, rect, MakeTaps(rect.width, width), MakeTaps(rect.height, height), TargetOf(out), kernel))
        return {};
    return out;
}

namespace {

// The taps of a reduction of rect (in full-size pixels) of a source that
// stands for fullWidth x fullHeight into width x height, and the part of
// the source their indices start at; false when the sizes or the rectangle
// do not fit.
struct Plan {
    AxisTaps columns;
    AxisTaps rows;
    Rect origin;
};

bool PlanReduction(int32_t sourceWidth, int32_t sourceHeight, int32_t fullWidth, int32_t fullHeight, const Rect& rect,
                   int32_t width, int32_t height, Plan& plan) {
    if (sourceWidth == fullWidth && sourceHeight == fullHeight) {
        if (!Contains(BgrView{nullptr, sourceWidth, sourceHeight, 0}, rect)) return false;
        plan.columns = MakeTaps(rect.width, width);
        plan.rows = MakeTaps(rect.height, height);
        plan.origin = rect;
        return true;
    }
    if (fullWidth <= 0 || fullHeight <= 0 || !Contains(BgrView{nullptr, fullWidth, fullHeight, 0}, rect)) return false;
    plan.columns.first.reserve(size_t(width) + 1);
    plan.rows.first.reserve(size_t(height) + 1);
    ReducedAreaTaps(rect.x, rect.width, width, fullWidth, sourceWidth, plan.columns);
    ReducedAreaTaps(rect.y, rect.height, height, fullHeight, sourceHeight, plan.rows);
    plan.origin = Rect{0, 0, sourceWidth, sourceHeight};
    return true;
}

}  // namespace

bool ResampleReducedInto(const BgrView& source, int32_t fullWidth, int32_t fullHeight, const Rect& rect,
                         const PixelTarget& target, Kernel kernel) {
    if (!UsableTarget(target) || !IsUsable(source)) return false;
    Plan plan;
    if (!PlanReduction(source.width, source.height, fullWidth, fullHeight, rect, target.width, target.height, plan))
        return false;
    return Apply(source, plan.origin, plan.columns, plan.rows, target, kernel);
}

#ifdef __SSE2__
// One of the two reductions that take rows as they come.
struct RowReduction::Impl {
    Rect origin;
    std::unique_ptr<ColumnsFirst16> columnsFirst;
    std::unique_ptr<RowsFirst32> rowsFirst;
};
#else
struct RowReduction::Impl {};
#endif

RowReduction::RowReduction() = default;
RowReduction::~RowReduction() = default;

bool RowReduction::Start(int32_t sourceWidth, int32_t sourceHeight, int32_t fullWidth, int32_t fullHeight,
                         const Rect& rect, const PixelTarget& target) {
    impl_.reset();
#ifdef __SSE2__
    if (!UsableTarget(target) || sourceWidth <= 0 || sourceHeight <= 0) return false;
    Plan plan;
    uint64_t total = 0;
    if (!PlanReduction(sourceWidth, sourceHeight, fullWidth, fullHeight, rect, target.width, target.height, plan) ||
        !ReductionTotal(plan.columns, plan.rows, total))
        return false;
    // The choice Apply makes for the whole picture.
    std::unique_ptr<Impl> impl(new Impl{plan.origin, nullptr, nullptr});
    if (ColumnsFirstFits(plan.columns, plan.rows)) {
        impl->columnsFirst.reset(new ColumnsFirst16(plan.columns, plan.rows, target));
    } else {
        if (!RowsFirstFits(plan.rows, total)) return false;
        impl->rowsFirst.reset(new RowsFirst32(plan.columns, plan.rows, uint32_t(total),
                                              size_t(plan.origin.width) * 3, target, false));
        if (!impl->rowsFirst->Fits()) return false;
    }
    impl_ = std::move(impl);
    return true;
#else
    (void)sourceWidth, (void)sourceHeight, (void)fullWidth, (void)fullHeight, (void)rect, (void)target;
    return false;
#endif
}

void RowReduction::Rows(const uint8_t* first, uint64_t stride, int32_t y, int32_t count) {
#ifdef __SSE2__
    if (!impl_) return;
    const Rect& origin = impl_->origin;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t r = y + k - origin.y;
        const uint8_t* line = first + uint64_t(k) * stride + uint64_t(origin.x) * 3;
        if (impl_->columnsFirst) impl_->columnsFirst->Row(r, line);
        else impl_->rowsFirst->Row(r, line);
    }
#else
    (void)first, (void)stride, (void)y, (void)count;
#endif
}

bool RowReduction::Done() const {
#ifdef __SSE2__
    return impl_ && (impl_->columnsFirst ? impl_->columnsFirst->Done() : impl_->rowsFirst->Done());
#else
    return false;
#endif
}

DecodedImage ResampleReduced(const BgrView& source, int32_t fullWidth, int32_t fullHeight, const Rect& rect,
                             int32_t width, int32_t height) {
    if (source.width == fullWidth && source.height == fullHeight) return Resample(source, rect, width, height);
    const BgrView full{source.pixels, fullWidth, fullHeight, uint64_t(fullWidth) * 3};
    if (!IsUsable(source) || fullWidth <= 0 || fullHeight <= 0 || !Contains(full, rect) || width <= 0 || height <= 0)
        return {};
    DecodedImage out = Blank(width, height);
    if (!ResampleReducedInto(source, fullWidth, fullHeight, rect, TargetOf(out))) return {};
    return out;
}

}  // namespace imaging
