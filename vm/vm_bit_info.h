// One row of the bits table: a bit name as the program writes it and the assembly name the
// listing prints for it ("storage:#bit").
#pragma once
#include <string>
#include <string_view>

class VM_BIT_INFO {
 public:
  VM_BIT_INFO(std::string bitName, std::string assemblyName)
      : FbitName(std::move(bitName)), FassemblyName(std::move(assemblyName)) {}

  // Letter case is ignored, by the Unicode simple uppercase mapping.
  bool Match(std::string_view name) const;
  const std::string& AssemblyName() const { return FassemblyName; }
  const std::string& BitName() const { return FbitName; }

 private:
  std::string FbitName;
  std::string FassemblyName;
};
