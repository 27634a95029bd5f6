# Thin wrapper around CMake: `make run` and `make test` are the two everyday commands.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_RELEASE := build/release
BUILD_SANITIZE := build/sanitize
BUILD_FUZZ := build/fuzz
RUN_DIR := build/run
FUZZ_SECONDS ?= 300
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all programs run install test sanitize bench fuzz fuzz-image fuzz-regression clean FORCE

all: test

# One Release build serves `make run`, `make install` and `make test`: each builds only what
# is missing or changed since the others. `make run` and `make install` build the programs
# alone (no tests, no fuzzer), so they need no test framework.
programs:
	bash tools/install-deps.sh run
	cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF
	cmake --build $(BUILD_RELEASE) -j $(JOBS) --target korvane-compile korvane-sim korvane-prove

# The shipped example in a scratch folder: the compiler's console run, then the simulator
# running it against its expectations.
run: programs
	rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	cp examples/blink.ld examples/blink.stim $(RUN_DIR)/
	cd $(RUN_DIR) && ../release/korvane-compile
	cd $(RUN_DIR) && ../release/korvane-sim blink.ld blink.stim

# The programs into $(DESTDIR)$(PREFIX)/bin, the documents into .../share/doc/korvane-compile.
install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_RELEASE) --prefix "$(PREFIX)"

$(BUILD_RELEASE)/korvane-compile: FORCE
	bash tools/install-deps.sh test
	cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=ON
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

# ctest names skipped tests without their reasons: those follow its summary.
test: $(BUILD_RELEASE)/korvane-compile
	cd $(BUILD_RELEASE) && ctest --output-on-failure -j $(JOBS); status=$$?; \
	  bash $(CURDIR)/tools/skip_reasons.sh .; exit $$status

sanitize:
	bash tools/install-deps.sh test
	cmake -S . -B $(BUILD_SANITIZE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON
	cmake --build $(BUILD_SANITIZE) -j $(JOBS)
	cd $(BUILD_SANITIZE) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan-suppressions.txt UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: $(BUILD_RELEASE)/korvane-compile
	bash bench/run_bench.sh $(BUILD_RELEASE)

$(BUILD_FUZZ)/korvane-fuzz: FORCE
	bash tools/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON -DKORVANE_FUZZ=ON -DKORVANE_TESTS=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target korvane-fuzz

# The seeds: the kept findings in fuzz/corpus, every golden test's input, where it is, and
# the hand-typed programs of both formats.
GOLDEN_INPUTS = $(wildcard tests/golden/*/blink.ld tests/golden/*/*.ld2 tests/golden/*/*.ld tests/ld2/*)

# Bounded fuzz run; new inputs go to a scratch corpus seeded with the golden inputs.
fuzz: $(BUILD_FUZZ)/korvane-fuzz
	rm -rf $(BUILD_FUZZ)/seeds && mkdir -p $(BUILD_FUZZ)/corpus $(BUILD_FUZZ)/seeds
	i=0; for f in $(GOLDEN_INPUTS); do i=$$((i+1)); cp "$$f" $(BUILD_FUZZ)/seeds/golden_$$i; done
	$(BUILD_FUZZ)/korvane-fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -timeout=10 -rss_limit_mb=4096 $(BUILD_FUZZ)/corpus fuzz/corpus $(BUILD_FUZZ)/seeds

# Bounded fuzz run of the image loader and interpreter, seeded with images of the examples.
fuzz-image: $(BUILD_FUZZ)/korvane-fuzz
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target korvane-fuzz-image korvane-compile
	rm -rf $(BUILD_FUZZ)/image-seeds && mkdir -p $(BUILD_FUZZ)/image-corpus $(BUILD_FUZZ)/image-seeds
	for f in examples/*.ld; do $(BUILD_FUZZ)/korvane-compile -o /dev/null --image=$(BUILD_FUZZ)/image-seeds/$$(basename $$f .ld).kbc $$f; done
	$(BUILD_FUZZ)/korvane-fuzz-image -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -timeout=10 $(BUILD_FUZZ)/image-corpus $(BUILD_FUZZ)/image-seeds

# Replays every kept finding and every golden input once.
fuzz-regression: $(BUILD_FUZZ)/korvane-fuzz
	$(BUILD_FUZZ)/korvane-fuzz -runs=0 fuzz/corpus
	$(BUILD_FUZZ)/korvane-fuzz $(GOLDEN_INPUTS)

clean:
	rm -rf build

FORCE:
