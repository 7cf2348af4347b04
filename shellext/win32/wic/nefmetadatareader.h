// The frame's metadata query reader, on the same blocks as its block
// reader: a value is answered under the path of the tag that holds it in the
// file (/ifd/{ushort=306}, /ifd/exif/{ushort=36867}), in the type the block
// readers give it. A path to a block gives a query reader at that block, as
// the system's query readers do. Read-only; it holds the blocks and no
// stream.
#pragma once
#include <windows.h>
#include <wincodec.h>

#include <string>

#include "shellext/win32/wic/nefmetadatablock.h"

namespace pixmoor {

class CNefMetadataReader : public IWICMetadataQueryReader {
public:
    IUnknown* FindInterface(REFIID iid);
    void Attach(SharedBlocks shared, std::string at) {
        blocks = std::move(shared);
        location = std::move(at);
    }

    // Our container format at the root; a block's metadata format at it.
    STDMETHODIMP GetContainerFormat(GUID* format) override;
    // "/" at the root, else the block's path.
    STDMETHODIMP GetLocation(UINT capacity, WCHAR* text, UINT* length) override;
    // WINCODEC_ERR_PROPERTYNOTFOUND for a path the file has no value or
    // block under.
    STDMETHODIMP GetMetadataByName(LPCWSTR name, PROPVARIANT* value) override;
    // The paths below this reader that have values.
    STDMETHODIMP GetEnumerator(IEnumString** names) override;

protected:
    CNefMetadataReader() = default;
    ~CNefMetadataReader() = default;

private:
    SharedBlocks blocks;
    std::string location;  // "/", "/ifd" or "/ifd/exif"
};

// A query reader at location ("/" for the root) of blocks.
HRESULT CreateNefMetadataReader(const SharedBlocks& blocks, const std::string& location,
                                IWICMetadataQueryReader** reader);

}  // namespace pixmoor
