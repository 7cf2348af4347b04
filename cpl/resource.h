// Resource and control identifiers of the applet, shared by its resource
// script, its dialog code and its tests.
#pragma once

#define IDS_PIXMOOR_NAME 1
#define IDS_PIXMOOR_INFO 2

#define IDI_PIXMOOR 101
#define IDD_SETTINGS 102

#define IDC_DATE 1000
#define IDC_MAXTIFF 1001  // no control in the dialog: the value is kept as read
#define IDC_MODEL 1002
#define IDC_EXPOSURE 1003
#define IDC_IMAGESIZE 1004
#define IDC_FLASH 1005
#define IDC_FOCALLENGTH 1006
#define IDC_COMMENT 1007
#define IDC_COPYRIGHT 1008
#define IDC_CACHE 1009
