// The ordinals and names of modcatalog's exported functions; importers rely on both.
#pragma once
#include <array>
#include <string_view>

namespace catalog {

// One export: the ordinal an importer may bind by and the exported function's name.
struct CatalogExport {
  int ordinal;
  std::string_view name;
};

// The entries run in ascending ordinal order, and 2, 10 and 21 are skipped. The array size must
// match the entry count: a 25th entry fails to compile, and a missing one leaves an entry with
// ordinal 0 and an empty name.
inline constexpr std::array<CatalogExport, 24> kCatalogExports = {{
    {1, "GetMethodFunction"},    {3, "GetEventFunction"},    {4, "FreeRunTimeEventList"},
    {5, "SaveRunTimeList"},      {6, "WriteGlobalDefine"},   {7, "WriteFunctionName"},
    {8, "CreateDebugInfo"},      {9, "GetDebugCommand"},     {11, "GetDebugInfoList"},
    {12, "GetDebugDataType"},    {13, "SaveList"},           {14, "FreeList"},
    {15, "WriteROMData"},        {16, "LoadROMData"},        {17, "InitialGlobalList"},
    {18, "LoadDebugInfoEx"},     {19, "GetMethodFunctionEx"}, {20, "GetArgDefine"},
    {22, "GetVariableDefine"},   {23, "GetMethodFunctionEx2"}, {24, "WritePeripheralName"},
    {25, "GetMethodFunctionEx3"}, {26, "IsOptionListArgument"},
    {27, "GetParamCheck"},
}};

}  // namespace catalog
