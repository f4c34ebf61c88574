/* libusblink.so: the board's download and debug protocol for other
 * programs, through sixteen C functions. Image paths are UTF-16 texts.
 * Every function that returns a status word gives 0x9009 before
 * USB_Initial; 0x9000 is success; 0x9103 means the operation met
 * USB_AbortUSB (from any thread) and did nothing more on the board.
 *
 * Bounds: USB_ReadDebugOutData's buffer must hold 256 bytes (a record
 * carries at most 255 bytes, read in whole 8-byte packets);
 * USB_WriteDebugInData takes at most 255 bytes (the command carries its
 * count in one byte) and refuses more with 0x9100, sending nothing.
 * A refusal by the board closes the device; the library shows no box. */
#ifndef USBLINK_USBLINK_H
#define USBLINK_USBLINK_H

#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

typedef unsigned short UsbStatus;
/* Download steps 0..5 share the first argument with the packet numbers 1..n. */
typedef void (*UsbProgressCallBack)(int step, int value);

int USB_Initial(void);
void USB_AbortUSB(void);
UsbStatus USB_DownloadMTP(const char16_t* path, int* usedLength);
int USB_LoadTargetFile(const char16_t* path, int* usedLength);
void USB_Close(void);
UsbStatus USB_Reset(void);
UsbStatus USB_EraseAll(void);
UsbStatus USB_PowerOn(void);
UsbStatus USB_PowerOff(void);
int USB_IsReady(void);
UsbStatus USB_WriteeeData(int address, int count, const unsigned char* data);
UsbStatus USB_ReadDebugID(short* id);
UsbStatus USB_ReadDebugOutData(unsigned char* buffer, int* count);
UsbStatus USB_WriteDebugInData(const unsigned char* data, int length);
UsbStatus USB_ReadTPXID(int* boardId);
UsbProgressCallBack USB_SetProgressCallBack(UsbProgressCallBack callback);

#ifdef __cplusplus
}
#endif
#endif
