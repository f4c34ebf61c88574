// The two flash chips of the program memory, one per byte lane (lane 0 the
// low byte of each word): command cycles, erase, identification, programming.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace spindle {

void ResetFlashLanes();
void RunEraseCycles(int lane);
void RunProgramTestCycles();
// The identification byte read at address 1 in identification mode.
std::uint8_t ReadFlashIdentification(int lane);
// Nothing when the emulator did not answer.
std::optional<std::uint8_t> ReadFlashByte(int lane, std::uint16_t address);
// The erase sequence, then the lane's byte at 5555H until it reads FFH; false
// after the erase wait or when nothing answers.
bool EraseAndWait(int lane);
// Programs words from `address`, with a progress call a piece; the result of the sends.
int ProgramFlashWords(std::uint32_t address, int count, const std::uint8_t* data);

// Little-endian fields of a driver request body: (value, width in bytes).
std::vector<std::uint8_t> Le(std::initializer_list<std::pair<std::uint32_t, int>> fields);

}  // namespace spindle
