/*
 * Presents a file's parsed metadata blocks as WIC metadata readers and enumerators.
 * CreateBlockReader wraps one block by its index, and values are converted when asked for by
 * EntryToPropVariant. The exception is the EXIF pointer in the first directory, whose value is a
 * new reader over the EXIF block; that is how a query gets from one block to the other. The
 * enumerators hold a position and what they walk, and a clone starts at the same position. The
 * blocks themselves are only read here.
 */
#include "shellext/win32/wic/nefmetadatablock.h"

#include <wrl/client.h>

#include <cstring>
#include <new>

#include "nef/tiff.h"
#include "shellext/win32/comobject.h"
#include "shellext/win32/wic/neffile.h"

namespace pixmoor {

// {537396C6-2D8A-4BB6-9BF8-2F0A8E2A3ADF} and {1C3C4F9D-B84A-467D-9493-36CFBD59EA57}
const GUID kMetadataFormatIfd = {0x537396c6, 0x2d8a, 0x4bb6, {0x9b, 0xf8, 0x2f, 0x0a, 0x8e, 0x2a, 0x3a, 0xdf}};
const GUID kMetadataFormatExif = {0x1c3c4f9d, 0xb84a, 0x467d, {0x94, 0x93, 0x36, 0xcf, 0xbd, 0x59, 0xea, 0x57}};

namespace {

using Microsoft::WRL::ComPtr;
using shellext::BlockKind;

// The system's IFD and EXIF metadata readers, whose handler information
// describes the two formats.
const CLSID kIfdReaderClass = {0x8f914656, 0x9d0a, 0x4eb2, {0x90, 0x19, 0x0b, 0xf9, 0x6d, 0x8a, 0x9e, 0xe6}};
const CLSID kExifReaderClass = {0xd9403860, 0x297f, 0x4a49, {0xbf, 0x9b, 0x77, 0x89, 0x81, 0x50, 0xa4, 0x42}};

// The WIC type of a TIFF type's elements (1 to 13).
VARTYPE ElementType(uint16_t type) {
    switch (type) {
        case nef::TIFF_BYTE: return VT_UI1;
        case nef::TIFF_SHORT: return VT_UI2;
        case nef::TIFF_LONG:
        case nef::TIFF_OFFSET: return VT_UI4;
        // A rational travels as one 64-bit number: 1/200 becomes 200 * 4294967296 + 1 =
        // 858993459201.
        case nef::TIFF_RATIONAL: return VT_UI8;
        case nef::TIFF_SBYTE: return VT_I1;
        case nef::TIFF_SSHORT: return VT_I2;
        case nef::TIFF_SLONG: return VT_I4;
        case nef::TIFF_SRATIONAL: return VT_I8;
        case nef::TIFF_FLOAT: return VT_R4;
        case nef::TIFF_DOUBLE: return VT_R8;
        // EntryToPropVariant takes those two types before it calls here, and answers any other
        // unlisted type with an empty value.
        default: return VT_EMPTY;  // ASCII and UNDEFINED are not elements
    }
}

bool IsExifPointer(const shellext::MetadataBlock& block, const shellext::MetadataEntry& entry,
                   const shellext::MetadataBlocks& blocks) {
    // Without an EXIF block there is nothing to open, and the tag is then reported as its plain
    // stored value.
    return block.kind == BlockKind::Ifd && entry.tag == shellext::kExifPointerTag && blocks.Of(BlockKind::Exif);
}

// The tag an id names: any integer of 0 to 65535.
bool TagOfId(const PROPVARIANT& id, uint16_t& tag) {
    int64_t n = -1;
    switch (id.vt) {
        case VT_UI1: n = id.bVal; break;
        case VT_UI2: n = id.uiVal; break;
        case VT_UI4: n = id.ulVal; break;
        case VT_I2: n = id.iVal; break;
        case VT_I4: n = id.lVal; break;
        default: return false;
    }
    // Signed ids are widened before this test, so a VT_I2 of -1 is refused and not taken for tag
    // 65535.
    if (n < 0 || n > 0xFFFF) return false;
    tag = uint16_t(n);
    return true;
}

// Which block of blocks is of kind, as an index.
bool IndexOf(const shellext::MetadataBlocks& blocks, BlockKind kind, size_t& index) {
    for (size_t i = 0; i < blocks.blocks.size(); ++i)
        if (blocks.blocks[i].kind == kind) {
            // index is written only on a match, so a caller that does not test the result has to
            // set it first.
            index = i;
            return true;
        }
    return false;
}

// The items of one block reader, for GetEnumerator.
class CNefMetadataItems : public IWICEnumMetadataItem {
public:
    IUnknown* FindInterface(REFIID iid) {
        return IsEqualIID(iid, __uuidof(IWICEnumMetadataItem)) ? static_cast<IWICEnumMetadataItem*>(this) : nullptr;
    }
    // Must run before any other method, since they use owner without a null test. The reader has
    // to be a CNefMetadataBlock, because Next and Skip cast to it.
    void Attach(ComPtr<IWICMetadataReader> reader, ULONG at) {
        owner = std::move(reader);
        next = at;
    }

    STDMETHODIMP Next(ULONG count, PROPVARIANT* schemas, PROPVARIANT* ids, PROPVARIANT* values,
                      ULONG* fetched) override {
        // The count may be left out only when a single item is asked for, where the return code
        // already tells whether it came.
        if (!values || (count > 1 && !fetched)) return E_INVALIDARG;
        CNefMetadataBlock& block = *static_cast<CNefMetadataBlock*>(owner.Get());
        ULONG done = 0;
        for (; done < count && next < block.Count(); ++done, ++next) {
            if (schemas) PropVariantInit(&schemas[done]);
            if (ids) PropVariantInit(&ids[done]);
            const HRESULT hr = block.GetValueByIndex(UINT(next), nullptr, ids ? &ids[done] : nullptr, &values[done]);
            if (FAILED(hr)) {
                // Clears what was already written, so that after a failure the caller has nothing
                // to free. The schemas are empty values and need no clearing.
                for (ULONG i = 0; i < done; ++i) {
                    if (ids) PropVariantClear(&ids[i]);
                    PropVariantClear(&values[i]);
                }
                if (fetched) *fetched = 0;
                return hr;
            }
        }
        if (fetched) *fetched = done;
        // Asking for 10 with 4 left gives 4 items and S_FALSE.
        return done == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        // next does not pass Count(), so the subtraction cannot wrap. Comparing count with what is
        // left, instead of adding it to next, keeps a huge count from overflowing.
        const size_t left = static_cast<CNefMetadataBlock*>(owner.Get())->Count() - next;
        next += ULONG(count < left ? count : left);
        return count <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        next = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IWICEnumMetadataItem** copy) override;

protected:
    CNefMetadataItems() = default;
    ~CNefMetadataItems() = default;

private:
    ComPtr<IWICMetadataReader> owner;  // a CNefMetadataBlock
    ULONG next = 0;
};

HRESULT CreateItems(const ComPtr<IWICMetadataReader>& owner, ULONG at, IWICEnumMetadataItem** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    ComPtr<IWICEnumMetadataItem> items;
    HRESULT hr = ComObject<CNefMetadataItems>::Create(nullptr, __uuidof(IWICEnumMetadataItem), &items);
    if (FAILED(hr)) return hr;
    // The cast holds because Create has just made this class. GetEnumerator passes 0 as the
    // position and Clone its own; Detach then hands the one reference to the caller.
    static_cast<CNefMetadataItems*>(items.Get())->Attach(owner, at);
    *out = items.Detach();
    return S_OK;
}

STDMETHODIMP CNefMetadataItems::Clone(IWICEnumMetadataItem** copy) { return CreateItems(owner, next, copy); }

// The block reader's readers, for its GetEnumerator.
class CNefMetadataReaders : public IEnumUnknown {
public:
    IUnknown* FindInterface(REFIID iid) {
        return IsEqualIID(iid, IID_IEnumUnknown) ? static_cast<IEnumUnknown*>(this) : nullptr;
    }
    // The blocks must not be null: Next and Skip dereference them untested, and the frame's
    // GetEnumerator checks before it gets here.
    void Attach(SharedBlocks shared, ULONG at) {
        blocks = std::move(shared);
        next = at;
    }

    STDMETHODIMP Next(ULONG count, IUnknown** readers, ULONG* fetched) override {
        if (!readers || (count > 1 && !fetched)) return E_INVALIDARG;
        ULONG done = 0;
        for (; done < count && next < blocks->blocks.size(); ++done, ++next) {
            IWICMetadataReader* reader = nullptr;
            // Each step makes a new reader, so two passes give different objects over the same
            // block.
            const HRESULT hr = CreateBlockReader(blocks, next, &reader);
            if (FAILED(hr)) {
                // Only the readers already stored are released; the failed call left none behind.
                for (ULONG i = 0; i < done; ++i) readers[i]->Release();
                if (fetched) *fetched = 0;
                return hr;
            }
            // The reference made by CreateBlockReader goes to the caller, who must release it.
            readers[done] = reader;
        }
        if (fetched) *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        const size_t left = blocks->blocks.size() - next;
        next += ULONG(count < left ? count : left);
        return count <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        next = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumUnknown** copy) override;

protected:
    CNefMetadataReaders() = default;
    ~CNefMetadataReaders() = default;

private:
    SharedBlocks blocks;
    ULONG next = 0;
};

HRESULT CreateReaders(const SharedBlocks& blocks, ULONG at, IEnumUnknown** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    ComPtr<IEnumUnknown> readers;
    HRESULT hr = ComObject<CNefMetadataReaders>::Create(nullptr, IID_IEnumUnknown, &readers);
    if (FAILED(hr)) return hr;
    static_cast<CNefMetadataReaders*>(readers.Get())->Attach(blocks, at);
    *out = readers.Detach();
    return S_OK;
}

STDMETHODIMP CNefMetadataReaders::Clone(IEnumUnknown** copy) { return CreateReaders(blocks, next, copy); }

}  // namespace

HRESULT EntryToPropVariant(const shellext::MetadataEntry& entry, PROPVARIANT* out) {
    // Overwrites out without freeing what it held, so a value that owns memory must be cleared by
    // the caller beforehand. Memory placed in out comes from CoTaskMemAlloc, as PropVariantClear
    // expects, and the type is set only after the allocation worked, so a failure leaves an empty
    // value.
    PropVariantInit(out);
    const size_t bytes = entry.value.size();
    if (entry.type == nef::TIFF_ASCII) {
        // The text up to its first terminator; the file need not have one.
        const char* text = reinterpret_cast<const char*>(entry.value.data());
        // The search is bounded by the stored size. For the six bytes a, b, c, 0, d, e the length
        // is 3 and four bytes are allocated.
        const size_t length = strnlen(text, bytes);
        auto* copy = static_cast<char*>(CoTaskMemAlloc(length + 1));
        if (!copy) return E_OUTOFMEMORY;
        std::memcpy(copy, text, length);
        copy[length] = '\0';
        out->vt = VT_LPSTR;
        out->pszVal = copy;
        return S_OK;
    }
    if (entry.type == nef::TIFF_UNDEFINED) {
        // An empty value still gets one byte, so the blob's pointer is not null while its size is
        // 0.
        auto* copy = static_cast<BYTE*>(CoTaskMemAlloc(bytes ? bytes : 1));
        if (!copy) return E_OUTOFMEMORY;
        std::memcpy(copy, entry.value.data(), bytes);
        out->vt = VT_BLOB;
        out->blob.cbSize = ULONG(bytes);
        out->blob.pBlobData = copy;
        return S_OK;
    }
    const VARTYPE element = ElementType(entry.type);
    // Such an entry succeeds with VT_EMPTY, so one odd entry does not end an enumeration with an
    // error.
    if (element == VT_EMPTY || entry.count == 0) return S_OK;
    // The elements are in machine order already, laid out as the
    // PROPVARIANT's own (a rational's numerator is its low half).
    if (entry.count == 1) {
        // The scalar members of the union share one address, so a single copy serves them all: two
        // bytes for a SHORT, eight for a rational. The cap of 8 is the widest element and keeps
        // the copy inside the union.
        std::memcpy(&out->bVal, entry.value.data(), bytes < 8 ? bytes : 8);
        out->vt = element;
        return S_OK;
    }
    void* elements = CoTaskMemAlloc(bytes);
    if (!elements) return E_OUTOFMEMORY;
    std::memcpy(elements, entry.value.data(), bytes);
    // Every counted array of a PROPVARIANT has this layout.
    out->vt = VARTYPE(VT_VECTOR | element);
    // The element count comes from the entry but the memory from the size of its value, so the
    // value must hold count whole elements: three SHORTs are 6 bytes with cElems 3.
    out->caub.cElems = entry.count;
    out->caub.pElems = static_cast<UCHAR*>(elements);
    return S_OK;
}

IUnknown* CNefMetadataBlock::FindInterface(REFIID iid) {
    return IsEqualIID(iid, __uuidof(IWICMetadataReader)) ? static_cast<IWICMetadataReader*>(this) : nullptr;
}

STDMETHODIMP CNefMetadataBlock::GetMetadataFormat(GUID* format) {
    if (!format) return E_INVALIDARG;
    *format = Block().kind == BlockKind::Exif ? kMetadataFormatExif : kMetadataFormatIfd;
    return S_OK;
}

STDMETHODIMP CNefMetadataBlock::GetMetadataHandlerInfo(IWICMetadataHandlerInfo** handler) {
    if (!handler) return E_INVALIDARG;
    *handler = nullptr;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICComponentInfo> component;
    HRESULT hr = ImagingFactory(factory);
    // The component is asked for only once the factory exists, and hr then holds the result of
    // whichever call failed.
    if (FAILED(hr) || FAILED(hr = factory->CreateComponentInfo(
                                 Block().kind == BlockKind::Exif ? kExifReaderClass : kIfdReaderClass, &component)))
        return hr;
    return component->QueryInterface(__uuidof(IWICMetadataHandlerInfo), reinterpret_cast<void**>(handler));
}

size_t CNefMetadataBlock::Count() const { return Block().entries.size(); }

STDMETHODIMP CNefMetadataBlock::GetCount(UINT* count) {
    if (!count) return E_INVALIDARG;
    *count = UINT(Count());
    return S_OK;
}

HRESULT CNefMetadataBlock::ValueAt(size_t i, PROPVARIANT* value) const {
    // There is no range check here; callers pass an index below Count().
    const shellext::MetadataEntry& entry = Block().entries[i];
    if (!IsExifPointer(Block(), entry, *blocks)) return EntryToPropVariant(entry, value);
    PropVariantInit(value);
    size_t exif = 0;
    // IsExifPointer has already found an EXIF block, so this search succeeds and its result is not
    // tested.
    IndexOf(*blocks, BlockKind::Exif, exif);
    IWICMetadataReader* reader = nullptr;
    const HRESULT hr = CreateBlockReader(blocks, exif, &reader);
    if (FAILED(hr)) return hr;
    value->vt = VT_UNKNOWN;
    // The value takes over the reader's reference, which PropVariantClear releases.
    value->punkVal = reader;
    return S_OK;
}

STDMETHODIMP CNefMetadataBlock::GetValueByIndex(UINT item, PROPVARIANT* schema, PROPVARIANT* id, PROPVARIANT* value) {
    if (item >= Count()) return E_INVALIDARG;
    if (schema) PropVariantInit(schema);
    if (value) {
        // The value is made before the id is written, so when it fails the id is left untouched.
        // Each of the three outputs may be null.
        const HRESULT hr = ValueAt(item, value);
        if (FAILED(hr)) return hr;
    }
    if (id) {
        PropVariantInit(id);
        id->vt = VT_UI2;
        id->uiVal = Block().entries[item].tag;
    }
    return S_OK;
}

STDMETHODIMP CNefMetadataBlock::GetValue(const PROPVARIANT* schema, const PROPVARIANT* id, PROPVARIANT* value) {
    if (!id) return E_INVALIDARG;
    // Emptied before the lookups, so a tag that is not found leaves a valid empty value.
    if (value) PropVariantInit(value);
    // Entries carry no schema, so only a missing or empty one can match.
    if (schema && schema->vt != VT_EMPTY) return WINCODEC_ERR_PROPERTYNOTFOUND;
    uint16_t tag = 0;
    if (id->vt == VT_CLSID) {
        // /ifd/exif: the first directory's EXIF block.
        if (!id->puuid || !IsEqualGUID(*id->puuid, kMetadataFormatExif) || Block().kind != BlockKind::Ifd ||
            !blocks->Of(BlockKind::Exif))
            return WINCODEC_ERR_PROPERTYNOTFOUND;
        // The format id is turned into the pointer's tag; the search below then finds that entry
        // and ValueAt opens the EXIF reader for it.
        tag = shellext::kExifPointerTag;
    } else if (!TagOfId(*id, tag)) {
        return WINCODEC_ERR_PROPERTYNOTFOUND;
    }
    const std::vector<shellext::MetadataEntry>& entries = Block().entries;
    // With a null value this only tells whether the tag exists. If a tag occurs twice the first
    // entry answers, and the second can be reached by index.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].tag == tag) return value ? ValueAt(i, value) : S_OK;
    return WINCODEC_ERR_PROPERTYNOTFOUND;
}

STDMETHODIMP CNefMetadataBlock::GetEnumerator(IWICEnumMetadataItem** items) {
    // The ComPtr adds a reference of its own, so the enumerator keeps this reader alive after its
    // caller has let go.
    return CreateItems(ComPtr<IWICMetadataReader>(this), 0, items);
}

HRESULT CreateBlockReader(const SharedBlocks& blocks, size_t which, IWICMetadataReader** reader) {
    if (!reader) return E_INVALIDARG;
    *reader = nullptr;
    // This is also the range check for the frame's GetReaderByIndex. With two blocks, indexes 0
    // and 1 pass and 2 is refused, with the out pointer already null.
    if (!blocks || which >= blocks->blocks.size()) return E_INVALIDARG;
    ComPtr<IWICMetadataReader> made;
    HRESULT hr = ComObject<CNefMetadataBlock>::Create(nullptr, __uuidof(IWICMetadataReader), &made);
    if (FAILED(hr)) return hr;
    static_cast<CNefMetadataBlock*>(made.Get())->Attach(blocks, which);
    *reader = made.Detach();
    return S_OK;
}

HRESULT CreateBlockReaders(const SharedBlocks& blocks, IEnumUnknown** readers) {
    return CreateReaders(blocks, 0, readers);
}

}  // namespace pixmoor
