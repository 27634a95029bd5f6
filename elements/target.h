// The target description (chip, cycle, crystal, baud, output path) and its I/O list, whose
// entries tie ladder names to port bits.
#pragma once
#include "elements/elem.h"

class ELEM_IO;

class ELEM_IO_LIST : public ELEM_LIST {
 public:
  explicit ELEM_IO_LIST(PLC* owner) : ELEM_LIST(owner) {}
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kIoList; }
  void LoadFromTextStream(LineReader& sr) override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
  // Reads one "name at pin" line of the old I/O list and appends its entry.
  void OldFormat0_1_IO(LineReader& sr, std::string_view str);

 private:
  // One line of the list other than its END.
  void ReadEntryLine(LineReader& sr, std::string_view line);
  void AddEntry(LineReader& sr, std::unique_ptr<ELEM_IO> entry, std::string_view line);
  void WarnIfNameTaken(LineReader& sr, const ELEM_IO& entry, std::string_view line);
};

class ELEM_TARGET : public ELEM {
 public:
  explicit ELEM_TARGET(PLC* owner);
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kTarget; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  void LoadFromTextStream(LineReader& sr) override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
  // One line of the section other than IO LIST, END and PROGRAM.
  void ReadKeyLine(LineReader& sr, std::string_view line);

  std::string micro;
  int32_t cycleTime = 0;
  int32_t mcuClock = 0;
  int32_t baudRate = 0;
  std::string compiled;
  std::unique_ptr<ELEM_IO_LIST> io_list;
};

class ELEM_IO : public ELEM {
 public:
  ELEM_IO() = default;
  ELEM_IO(PLC* owner, std::string_view line);
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kIo; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;

  std::string name;
  Symbol* symbol = nullptr;  // the name, interned when read
  std::string port;
  int32_t size = 0;
  int32_t pin = 0;
  int32_t bit = 0;
};

class ELEM_IO_INPUT : public ELEM_IO {
 public:
  ELEM_IO_INPUT() = default;
  ELEM_IO_INPUT(PLC* owner, std::string_view line) : ELEM_IO(owner, line) {}
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kInput; }
};

class ELEM_IO_OUTPUT : public ELEM_IO {
 public:
  ELEM_IO_OUTPUT() = default;
  ELEM_IO_OUTPUT(PLC* owner, std::string_view line) : ELEM_IO(owner, line) {}
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kOutput; }
};

class ELEM_IO_RELAY : public ELEM_IO {
 public:
  ELEM_IO_RELAY() = default;
  ELEM_IO_RELAY(PLC* owner, std::string_view line) : ELEM_IO(owner, line) {}
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kRelay; }
};

// `node` as an entry of the I/O list, when it is one; else null.
const ELEM_IO* AsIoEntry(const ELEM* node);
