# What Pixmoor is known by outside the build: version numbers, the company
# and product names of version blocks, and the COM identifiers written into
# the registry. The build fills every resource script, registration script,
# IDL file, header and test from here (cmake/Identity.cmake), so a version
# bump or a new class is one edit in this file.

# Version of each deliverable, for its version block: NAME VERSION pairs.
# NAME becomes the prefix of its values in the generated "pixmoor/version.h"
# (NAME_FILEVERSION, NAME_VERSION_TEXT, ...), which its .rc includes; a new
# deliverable adds its pair here. The first is the project's.
set(PIXMOOR_VERSIONS
  PIXMOOR 2.0.0.6   # Pixmoor.dll
  PIXMOORC 1.0.4.1  # pixmoorc.cpl
  NESTLOW 1.0.1.6   # Nestlow.dll
)

# Company and product, as version blocks and messages name them.
set(PIXMOOR_COMPANY "Brambleco")
set(PIXMOOR_PRODUCT "Pixmoor")

# The file type Pixmoor gives .nef when no other program owns it: its
# program identifier, and the name Explorer shows for such files. Systems
# where Pixmoor was registered know .nef by it: never change a shipped one.
set(PIXMOOR_FILE_TYPE "Pixmoor.NEF")
set(PIXMOOR_FILE_TYPE_NAME "Nikon raw picture")

# COM identifiers: NAME GUID pairs. Each is a constant NAME (a GUID) in the
# generated "pixmoor/identifiers.h", @NAME@ ({GUID} in braces) and
# @NAME_UUID@ (without) in the .in files. Installed systems know the classes
# by these: never change one that has shipped.
set(PIXMOOR_GUIDS
  CLSID_NefExtractor 6E0D93B1-4C27-4A8E-B51D-0C7F2A98D61E
  CLSID_NefTip       6E0D93B1-4C27-4A8E-B51D-0C7F2A98D61F
  CLSID_NefThumbnailProvider 6E0D93B1-4C27-4A8E-B51D-0C7F2A98D620
  CLSID_NefPropertyStore 6E0D93B1-4C27-4A8E-B51D-0C7F2A98D621
  # The WIC decoder. Its id sorts before the system TIFF decoder's, which
  # decides who gets TIFF-structured files where the first pattern wins.
  CLSID_NefBitmapDecoder 6E0D93B1-4C27-4A8E-B51D-0C7F2A98D622
  GUID_ContainerFormatNef 76E29D4B-F5B4-4804-9DA6-F9A458A843D8
  GUID_VendorBrambleco 73308CD8-F52A-4931-9433-0E37EDAF42B0
  LIBID_PIXMOORLib   A1F3C8D0-92B4-4E6F-8D17-5B0E3C6A4F29
  IID_INefExtractor  5C8E2A47-B19D-4F03-9E6A-7D21C4B8E053
)
