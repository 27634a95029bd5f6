// One row of the bits table: a bit name as the program writes it and the assembly name the
// listing prints for it ("storage:#bit"). The texts live as long as both the table that made
// the row and the symbol table it compiled with: a name spelt as its symbol is not copied.
#pragma once
#include <string_view>

class VM_BIT_INFO {
 public:
  VM_BIT_INFO(std::string_view bitName, std::string_view assemblyName)
      : FbitName(bitName), FassemblyName(assemblyName) {}

  // Letter case is ignored, by the Unicode simple uppercase mapping.
  bool Match(std::string_view name) const;
  std::string_view AssemblyName() const { return FassemblyName; }
  std::string_view BitName() const { return FbitName; }

 private:
  std::string_view FbitName;
  std::string_view FassemblyName;
};
