// The ordinals and names of usblink's exports; importers rely on both.
#pragma once
#include <array>
#include <string_view>

namespace usblink {

// One export's ordinal and its exported name.
struct LinkExport {
  int ordinal;
  std::string_view name;
};

// The ordinals run 1..16 in the order usblink.h declares the functions. Changing an ordinal or a
// name breaks importers that bind by either one.
inline constexpr std::array<LinkExport, 16> kLinkExports = {{
    {1, "USB_Initial"},         {2, "USB_AbortUSB"},     {3, "USB_DownloadMTP"},        {4, "USB_LoadTargetFile"},
    {5, "USB_Close"},           {6, "USB_Reset"},        {7, "USB_EraseAll"},           {8, "USB_PowerOn"},
    {9, "USB_PowerOff"},        {10, "USB_IsReady"},     {11, "USB_WriteeeData"},       {12, "USB_ReadDebugID"},
    {13, "USB_ReadDebugOutData"}, {14, "USB_WriteDebugInData"}, {15, "USB_ReadTPXID"}, {16, "USB_SetProgressCallBack"},
}};

}  // namespace usblink
