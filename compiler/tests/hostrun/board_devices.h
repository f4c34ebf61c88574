// The devices of the board around a program's host run, as the pin board
// (standins/pinboard) reads them: the ports where the run-time's registers
// lie, a serial peer on every pin of the serial port at the rate the running
// statement names, sending the scenario's serial inputs of its pin while the
// program listens there, the I2C buses the program starts (their write transactions
// reported for the record, a port bus by its data pin, the board's own by the
// address byte), the terminal on the debug channel with the scenario's
// inputs, the board's EEPROM at 160 on its own bus, for the scenario's I2C
// inputs a device that answers with them (on the port bus of their pin, read
// at one address, or at the address on the board's own bus, in the EEPROM's
// place at 160), the module bus with the program's declared modules
// but those the scenario states absent, the buzzer, the analog inputs with
// the scenario's values, the persistent memory with the program's ROM data,
// and the board's clock, its reset line and the register of the record.
#pragma once
#include <string>

#include "scenario.h"

namespace hostrun {

// The chip's data addresses of the image's variables that devices read.
struct ImageAddresses {
  unsigned serialRate = 0, serialPin = 0;  // the serial routines' rate code and pin
};

std::string BoardDevices(const Scenario& scenario, const DeclaredModules& modules, const std::string& cText,
                         const ImageAddresses& at);

}  // namespace hostrun
