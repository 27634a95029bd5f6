/*
 * Decides, for each input, which files its outputs go to, and refuses an input whose outputs would
 * clash. PlanOutputs registers every input with an OutputClaims first. It then builds each input's
 * plan with PlanOne, collects the outputs present with their roles, and asks Claim to check them;
 * the reason Claim returns becomes the plan's refusal. Claims build up across inputs, so the order
 * of the inputs decides which one is refused.
 */
#include "driver/output_plan.h"

#include <filesystem>
#include <string_view>
#include <unordered_map>

#include "driver/options.h"
#include "io/file_system.h"

namespace {

namespace fs = std::filesystem;

// For "-" the stem is "stdin"; otherwise it is the file name without its directory or last
// extension, so "src/a.ld" gives "a".
std::string Stem(const std::string& input) {
  return input == "-" ? std::string("stdin") : fs::path(input).stem().string();
}

// With --check, the cross-reference, diagram, page and C outputs are still planned, but the
// listing, 2.0 file, image and firmware are not. With -d, the listing and 2.0 file go into DIR and
// -o and --ld2 are passed over: for -d out and x.ld they are out/x.lst and out/x.ld2.
OutputPlan PlanOne(const Options& options, const std::string& input) {
  OutputPlan plan;
  plan.input = input;
  plan.displayName = input == "-" ? "<stdin>" : input;
  plan.xref = options.xrefFile;
  plan.diagram = options.diagramFile;
  plan.html = options.htmlFile;
  plan.emitC = options.emitCFile;
  if (options.check) return plan;
  plan.image = options.imageFile;
  plan.hex = options.hexFile;
  if (options.directory) {
    const fs::path dir(*options.directory);
    plan.listing = (dir / (Stem(input) + ".lst")).string();
    plan.ld2 = (dir / (Stem(input) + ".ld2")).string();
    return plan;
  }
  // "-o -" leaves the listing absent, which means standard output; with several inputs every one
  // gets the same -o FILE, and Claim refuses every input after the first.
  if (options.output && *options.output != "-") plan.listing = *options.output;
  if (options.ld2File) {
    plan.ld2 = *options.ld2File;
  } else if (options.ld2) {
    // Plain --ld2 swaps the extension, so "a.ld" gives "a.ld2"; standard input has no name to
    // derive one from, so it gets a refusal instead.
    if (input == "-") {
      plan.refusal = "--ld2 needs a file name for standard input (--ld2=FILE)";
    } else {
      plan.ld2 = fs::path(input).replace_extension(".ld2").string();
    }
  }
  return plan;
}

// A file with the name it was given; for an output, what it holds and the input it belongs to.
struct Named {
  FileIdentity identity;
  std::string name;
  std::string owner;
  std::string_view role = {};
};

}  // namespace

// Named files found by identity in constant time; a special file is never kept.
class OutputClaims::Table {
 public:
  void Add(const Named& file) {
    // emplace leaves an existing entry in place, so a later file with the same key never replaces
    // the first.
    if (file.identity.kind != FileIdentity::Kind::kSpecial) files_.emplace(Key(file.identity), file);
  }
  const Named* Find(const FileIdentity& identity) const {
    if (identity.kind == FileIdentity::Kind::kSpecial) return nullptr;
    const auto found = files_.find(Key(identity));
    return found == files_.end() ? nullptr : &found->second;
  }

 private:
  static std::string Key(const FileIdentity& identity) {
    // A file still to be created is keyed by the path Identify gave, any other by device and
    // inode; the two prefixes keep those kinds of key apart.
    if (identity.kind == FileIdentity::Kind::kToCreate) return "path " + identity.path;
    return "file " + std::to_string(identity.device) + ":" + std::to_string(identity.inode);
  }
  std::unordered_map<std::string, Named> files_;  // the first file of each identity
};

OutputClaims::OutputClaims(FileSystem& files)
    : files_(files), inputs_(std::make_unique<Table>()), taken_(std::make_unique<Table>()) {}

OutputClaims::~OutputClaims() = default;

void OutputClaims::AddInput(const std::string& path) {
  if (path != "-") inputs_->Add({files_.Identify(path), path, ""});
}

// No output is added to taken_ unless every check passes, so a refused input claims nothing.
std::string OutputClaims::Claim(const std::string& owner, const std::vector<PlannedFile>& planned) {
  std::vector<Named> outputs;
  for (const PlannedFile& file : planned) {
    outputs.push_back({files_.Identify(file.path), file.path, owner, file.role});
  }
  for (const Named& output : outputs) {
    if (const Named* input = inputs_->Find(output.identity)) {
      return "output " + output.name + " would overwrite the input " + input->name;
    }
    if (const Named* earlier = taken_->Find(output.identity)) {
      // When both were given the same name, repeating it would add nothing.
      const std::string also = earlier->name == output.name ? "an output" : "the output " + earlier->name;
      return "output " + output.name + " is also " + also + " of " + earlier->owner;
    }
  }
  // Catches two outputs of this one input that are one file: --xref=a with --diagram=a gives "the
  // cross-reference a and the diagram a are one file".
  Table earlier;
  for (const Named& output : outputs) {
    if (const Named* same = earlier.Find(output.identity)) {
      return std::string(same->role) + " " + same->name + " and " + std::string(output.role) +
             " " + output.name + " are one file";
    }
    earlier.Add(output);
  }
  for (const Named& output : outputs) taken_->Add(output);
  return "";
}

std::vector<OutputPlan> PlanOutputs(const Options& options, FileSystem& files) {
  OutputClaims claims(files);
  // All inputs are registered before any claim, so an output of one input that is a later input is
  // refused as well.
  for (const std::string& input : options.inputs) claims.AddInput(input);
  std::vector<OutputPlan> plans;
  for (const std::string& input : options.inputs) {
    OutputPlan plan = PlanOne(options, input);
    const struct {
      const std::optional<std::string>& path;
      std::string_view role;
    } roles[] = {{plan.listing, "the listing"}, {plan.ld2, "the 2.0 file"},
                 {plan.xref, "the cross-reference"}, {plan.diagram, "the diagram"},
                 {plan.html, "the page"}, {plan.image, "the image"},
                 {plan.hex, "the firmware"}, {plan.emitC, "the C program"}};
    std::vector<PlannedFile> outputs;
    for (const auto& [path, role] : roles) {
      if (path) outputs.push_back({*path, role});
    }
    // An input already refused by PlanOne skips Claim and claims nothing.
    if (plan.refusal.empty()) plan.refusal = claims.Claim(plan.displayName, outputs);
    plans.push_back(std::move(plan));
  }
  return plans;
}
