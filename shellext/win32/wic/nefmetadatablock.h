// The frame's metadata blocks as the imaging component's metadata readers:
// the first directory (/ifd) and the EXIF directory (/ifd/exif), each entry
// under its tag, in the WIC type of its TIFF type. The first directory's
// EXIF pointer is the EXIF block's reader, as the system's own IFD reader
// gives it, so that a query reader built on the blocks reaches /ifd/exif.
// Read-only; a reader holds the blocks and no stream.
#pragma once
#include <windows.h>
#include <wincodec.h>
#include <wincodecsdk.h>

#include <memory>

#include "shellext/metadatablocks.h"

namespace pixmoor {

// The metadata formats of the two blocks (the platform's identifiers).
extern const GUID kMetadataFormatIfd;
extern const GUID kMetadataFormatExif;

using SharedBlocks = std::shared_ptr<const shellext::MetadataBlocks>;

// An entry's value as WIC types TIFF values: BYTE VT_UI1, ASCII VT_LPSTR,
// SHORT VT_UI2, LONG and IFD VT_UI4, RATIONAL VT_UI8 (numerator in the low
// half), SBYTE VT_I1, UNDEFINED VT_BLOB, SSHORT VT_I2, SLONG VT_I4,
// SRATIONAL VT_I8, FLOAT VT_R4, DOUBLE VT_R8; more than one element makes a
// VT_VECTOR of the type (ASCII and UNDEFINED stay one value). E_OUTOFMEMORY
// leaves out empty.
HRESULT EntryToPropVariant(const shellext::MetadataEntry& entry, PROPVARIANT* out);

class CNefMetadataBlock : public IWICMetadataReader {
public:
    IUnknown* FindInterface(REFIID iid);
    void Attach(SharedBlocks shared, size_t which) {
        blocks = std::move(shared);
        index = which;
    }

    STDMETHODIMP GetMetadataFormat(GUID* format) override;
    // The system's handler information of the block's format.
    STDMETHODIMP GetMetadataHandlerInfo(IWICMetadataHandlerInfo** handler) override;
    STDMETHODIMP GetCount(UINT* count) override;
    // Schema VT_EMPTY, id VT_UI2 (the tag), the value; E_INVALIDARG past
    // the end.
    STDMETHODIMP GetValueByIndex(UINT item, PROPVARIANT* schema, PROPVARIANT* id, PROPVARIANT* value) override;
    // By a tag (any integer id type), or for the first directory by the EXIF
    // format's identifier (VT_CLSID); WINCODEC_ERR_PROPERTYNOTFOUND for
    // anything else, or a schema.
    STDMETHODIMP GetValue(const PROPVARIANT* schema, const PROPVARIANT* id, PROPVARIANT* value) override;
    STDMETHODIMP GetEnumerator(IWICEnumMetadataItem** items) override;

    // The value of entry i: its own, or the EXIF block's reader.
    HRESULT ValueAt(size_t i, PROPVARIANT* value) const;
    size_t Count() const;

protected:
    CNefMetadataBlock() = default;
    ~CNefMetadataBlock() = default;

private:
    const shellext::MetadataBlock& Block() const { return blocks->blocks[index]; }

    SharedBlocks blocks;
    size_t index = 0;
};

// A reader of block which of blocks.
HRESULT CreateBlockReader(const SharedBlocks& blocks, size_t which, IWICMetadataReader** reader);

// The block reader's enumerator: a reader per block.
HRESULT CreateBlockReaders(const SharedBlocks& blocks, IEnumUnknown** readers);

}  // namespace pixmoor
