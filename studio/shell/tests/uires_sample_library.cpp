// A resource library as a translator would ship it: some texts replaced.
extern "C" const char* UiRes2String(unsigned id) {
  switch (id) {
    case 160: return "Texte";
    case 57344: return "BrisBASIC Studio2 (fr)";
    default: return nullptr;
  }
}
