// Comment, open, short, contacts and coils: the elements every rung is made of.
// Each is built from its trimmed 0.1 line; a malformed line throws a ParseError.
#pragma once
#include "elements/elem.h"

class ELEM_COMMENT : public ELEM_LEAF {
 public:
  ELEM_COMMENT(PLC* owner, std::string_view line);
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kComment; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
  std::string_view Text() const { return comment; }

 private:
  std::string_view comment;  // in the project's arena, like every text of a node
};

class ELEM_OPEN : public ELEM_LEAF {
 public:
  ELEM_OPEN(PLC* owner, std::string_view line);
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kOpen; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
};

class ELEM_SHORT : public ELEM_LEAF {
 public:
  ELEM_SHORT(PLC* owner, std::string_view line);
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kShort; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
};

class ELEM_CONTACTS : public ELEM_LEAF {
 public:
  ELEM_CONTACTS(PLC* owner, std::string_view line);
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kContacts; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
  std::string_view Name() const { return name; }
  // The name in the project's table; the table's, so the checks may number it.
  Symbol* NameSymbol() const { return symbol; }
  bool Negated() const { return negated; }

 private:
  std::string_view name;
  Symbol* symbol = nullptr;  // the name, interned when read
  bool negated = false;
};

class ELEM_COIL : public ELEM_LEAF {
 public:
  ELEM_COIL(PLC* owner, std::string_view line);
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kCoil; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
  std::string_view Name() const { return name; }
  Symbol* NameSymbol() const { return symbol; }  // as a contact's
  bool Negated() const { return negated; }
  bool SetOnly() const { return setOnly; }
  bool ResetOnly() const { return resetOnly; }

 private:
  std::string_view name;
  Symbol* symbol = nullptr;
  bool negated = false;
  bool setOnly = false;
  bool resetOnly = false;
};
