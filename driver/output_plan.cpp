#include "driver/output_plan.h"

#include <filesystem>
#include <set>

#include "driver/options.h"

namespace {

namespace fs = std::filesystem;

// One spelling per file, so "a/../x.ld" and "x.ld" are seen as the same path.
std::string SamePathKey(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return (error ? fs::path(path) : absolute).lexically_normal().string();
}

std::string Stem(const std::string& input) {
  return input == "-" ? std::string("stdin") : fs::path(input).stem().string();
}

OutputPlan PlanOne(const Options& options, const std::string& input) {
  OutputPlan plan;
  plan.input = input;
  plan.displayName = input == "-" ? "<stdin>" : input;
  plan.xref = options.xrefFile;
  plan.diagram = options.diagramFile;
  plan.html = options.htmlFile;
  if (options.check) return plan;
  if (options.directory) {
    const fs::path dir(*options.directory);
    plan.listing = (dir / (Stem(input) + ".lst")).string();
    plan.ld2 = (dir / (Stem(input) + ".ld2")).string();
    return plan;
  }
  if (options.output && *options.output != "-") plan.listing = *options.output;
  if (options.ld2File) {
    plan.ld2 = *options.ld2File;
  } else if (options.ld2) {
    if (input == "-") {
      plan.refusal = "--ld2 needs a file name for standard input (--ld2=FILE)";
    } else {
      plan.ld2 = fs::path(input).replace_extension(".ld2").string();
    }
  }
  return plan;
}

}  // namespace

std::vector<OutputPlan> PlanOutputs(const Options& options) {
  std::set<std::string> inputs;
  for (const std::string& input : options.inputs) {
    if (input != "-") inputs.insert(SamePathKey(input));
  }
  std::vector<OutputPlan> plans;
  std::set<std::string> taken;
  for (const std::string& input : options.inputs) {
    OutputPlan plan = PlanOne(options, input);
    for (const auto* output : {&plan.listing, &plan.ld2, &plan.diagram, &plan.html, &plan.xref}) {
      if (!*output || !plan.refusal.empty()) continue;
      const std::string key = SamePathKey(**output);
      if (inputs.count(key) != 0) {
        plan.refusal = "output " + **output + " would overwrite an input";
      } else if (taken.count(key) != 0) {
        plan.refusal = "output " + **output + " is also the output of an earlier input";
      }
    }
    if (plan.refusal.empty()) {
      for (const auto* output : {&plan.listing, &plan.ld2, &plan.diagram, &plan.html, &plan.xref}) {
        if (*output) taken.insert(SamePathKey(**output));
      }
    }
    plans.push_back(std::move(plan));
  }
  return plans;
}
