# Thin front over CMake + Ninja. `make run` and `make test` are the two commands a
# newcomer needs; both install what is missing first.
# Capped: an address-sanitizer build of the whole tree needs ~1 GiB per job.
JOBS ?= $(shell n=$$(nproc); [ $$n -gt 6 ] && n=6; echo $$n)
BUILD ?= build/release
ASAN_BUILD ?= build/asan
FUZZ_BUILD ?= build/fuzz
TSAN_BUILD ?= build/tsan
PACKAGE_BUILD ?= build/package
FUZZ_SECONDS ?= 120
ARGS ?=
# The long soak of play: seeds, attempts per seed, programs side by side.
SOAK_SEEDS ?= 100
SOAK_ATTEMPTS ?= 30
SOAK_JOBS ?= 3

.PHONY: setup build run test test-release test-tsan bench soak fuzz fuzz-build package format clean

setup:
	@scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMOTH_SANITIZE=ON -DVELMOTH_BUILD_BENCH=OFF

# The fuzz targets under clang's libFuzzer, with address and undefined sanitizers.
$(FUZZ_BUILD)/build.ninja:
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELMOTH_FUZZ=ON -DVELMOTH_BUILD_TESTS=OFF -DVELMOTH_BUILD_BENCH=OFF

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Builds only the game, so a newcomer waits for nothing else.
run: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velmoth
	scripts/run-game.sh $(BUILD)/app/velmoth $(ARGS)

fuzz-build: setup $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all

# Every fuzz target for FUZZ_SECONDS each, with a table of inputs, crashes and corpus sizes.
fuzz: fuzz-build
	scripts/run-fuzz.sh full $(FUZZ_SECONDS)

# Every test, in the address + undefined-behaviour sanitizer build; the suite also runs
# each fuzz target briefly from its corpus. Then the tests of code that runs on threads,
# under ThreadSanitizer (test-tsan).
test: setup $(ASAN_BUILD)/build.ninja fuzz-build
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	VELMOTH_FUZZ_BUILD=$(abspath $(FUZZ_BUILD)) scripts/run-tests.sh $(ASAN_BUILD)
	JOBS=$(JOBS) scripts/run-tsan.sh $(TSAN_BUILD)

# The tests of code that runs on threads, under ThreadSanitizer (a build of its own).
test-tsan: setup
	JOBS=$(JOBS) scripts/run-tsan.sh $(TSAN_BUILD)

test-release: build
	scripts/run-tests.sh $(BUILD)

bench: build
	scripts/run-bench.sh $(BUILD)

# The long soak of play in the release build: SOAK_SEEDS seeds of SOAK_ATTEMPTS attempts, with
# a summary of attempts, frames, levels, actions and failures. The test suite runs a short one.
soak: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target test_game_play_soak
	SOAK_JOBS=$(SOAK_JOBS) scripts/run-soak.sh $(BUILD) $(SOAK_SEEDS) $(SOAK_ATTEMPTS)

# The Debian package (CPack) of a Release build of only what ships (no tests, benchmarks or
# header checks): $(PACKAGE_BUILD)/velmoth_<version>_<arch>.deb, its dependencies worked out
# by dpkg-shlibdeps. `sudo apt install ./$(PACKAGE_BUILD)/velmoth_*.deb` installs it.
$(PACKAGE_BUILD)/build.ninja:
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOTH_BUILD_TESTS=OFF \
	  -DVELMOTH_BUILD_BENCH=OFF -DVELMOTH_CHECK_HEADERS=OFF

package: setup $(PACKAGE_BUILD)/build.ninja
	cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target velmoth
	cd $(PACKAGE_BUILD) && cpack -G DEB

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
