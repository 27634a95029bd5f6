// Writes only what changes: power-up leaves every input 0, and a value set holds until the
// next line sets it again, so each scan's line names the inputs that differ from the scan
// before.
#include "prove/counterexample.h"

std::string CounterexampleStimulus(const Verdict& verdict, const std::vector<Watched>& inputs,
                                   std::string_view origin, std::string_view property) {
  std::string text = "# A run that breaks " + std::string(origin) + ": " + std::string(property) +
                     "\n# Its expectation fails at scan " + std::to_string(verdict.scan) +
                     ", where the property breaks.\n";
  std::vector<uint8_t> before(inputs.size(), 0);
  for (size_t scan = 0; scan < verdict.inputs.size(); ++scan) {
    std::string line;
    for (size_t i = 0; i < inputs.size(); ++i) {
      const uint8_t value = verdict.inputs[scan][i];
      if (value == before[i]) continue;
      line += ' ' + inputs[i].name + '=' + (value != 0 ? '1' : '0');
      before[i] = value;
    }
    if (!line.empty()) text += std::to_string(scan) + line + '\n';
  }
  if (verdict.expected.empty()) {
    text += "# No value of its names can make the property hold here.\n";
    return text;
  }
  text += std::to_string(verdict.scan) + " expect";
  for (const auto& [name, value] : verdict.expected) {
    text += ' ' + name.name + '=' + std::to_string(value);
  }
  text += '\n';
  return text;
}
