# Thin wrapper around CMake: `make run` and `make test` are the two everyday commands.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_RELEASE := build/release
BUILD_SANITIZE := build/sanitize
BUILD_FUZZ := build/fuzz
RUN_DIR := build/run
FUZZ_SECONDS ?= 300

.PHONY: all deps run test sanitize bench fuzz fuzz-regression clean

all: $(BUILD_RELEASE)/korvane-compile

# Installs whatever a fresh machine lacks (only where missing).
deps:
	bash tools/install-deps.sh

$(BUILD_RELEASE)/Makefile: CMakeLists.txt | deps
	cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release

$(BUILD_RELEASE)/korvane-compile: FORCE $(BUILD_RELEASE)/Makefile
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

# Runs the compiler on the shipped example in a scratch copy, so the source tree stays clean.
run: deps $(BUILD_RELEASE)/korvane-compile
	rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	cp examples/blink.ld $(RUN_DIR)/blink.ld
	cd $(RUN_DIR) && ../release/korvane-compile

test: deps $(BUILD_RELEASE)/korvane-compile
	cd $(BUILD_RELEASE) && ctest --output-on-failure -j $(JOBS)

sanitize: deps
	cmake -S . -B $(BUILD_SANITIZE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON
	cmake --build $(BUILD_SANITIZE) -j $(JOBS)
	cd $(BUILD_SANITIZE) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: $(BUILD_RELEASE)/korvane-compile
	bash bench/run_bench.sh $(BUILD_RELEASE)

$(BUILD_FUZZ)/korvane-fuzz: FORCE | deps
	CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON -DKORVANE_FUZZ=ON -DKORVANE_TESTS=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target korvane-fuzz

# Bounded fuzz run from the checked-in seed corpus; new inputs go to a scratch corpus.
fuzz: $(BUILD_FUZZ)/korvane-fuzz
	mkdir -p $(BUILD_FUZZ)/corpus
	$(BUILD_FUZZ)/korvane-fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -timeout=10 -rss_limit_mb=4096 $(BUILD_FUZZ)/corpus fuzz/corpus

# Replays the seed corpus and every kept finding once.
fuzz-regression: $(BUILD_FUZZ)/korvane-fuzz
	$(BUILD_FUZZ)/korvane-fuzz -runs=0 fuzz/corpus

clean:
	rm -rf build

FORCE:
