/* Dialog templates and control identifiers, shared by the resource script
   and the procedures (plain defines, so that the resource compiler reads it). */
#ifndef NESTLOW_DIALOGIDS_H
#define NESTLOW_DIALOGIDS_H

#define IDD_FOLDER 101
#define IDD_AGREEMENT 102
#define IDC_BROWSE 1001
#define IDC_TEXT 1003
/* Agree is neither OK nor Cancel: Enter, Escape and the close box refuse. */
#define IDC_AGREE 1004
#define IDR_MANIFEST 3

#endif
