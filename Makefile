# Set-up, build, run and test on Debian 12. `make run` and `make test` install what is missing.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build run test bench asan package format clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@test -f $(BUILD_DIR)/CMakeCache.txt || cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target sifterra
	@scripts/run.sh $(BUILD_DIR)/sifterra

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure --timeout 300

bench: build
	@scripts/bench.sh $(BUILD_DIR)

# The tests that do not start the web engine, under AddressSanitizer and UBSan, in a build of
# their own. (Leak reports are off: the only one comes from a system library.)
asan: deps
	@cmake -S . -B $(BUILD_DIR)-asan -DCMAKE_BUILD_TYPE=Debug -DSIFTERRA_WITH_ASAN=ON -DSIFTERRA_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_DIR)-asan --parallel $(JOBS)
	@cd $(BUILD_DIR)-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1 ctest -L unit --output-on-failure

# The Debian package, from a release build of its own without tests and benchmarks, configured
# for the prefix the package installs to.
package: deps
	@cmake -S . -B $(BUILD_DIR)-package -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=Release -DSIFTERRA_BUILD_TESTS=OFF -DSIFTERRA_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_DIR)-package --parallel $(JOBS)
	@cd $(BUILD_DIR)-package && cpack >/dev/null
	@ls $(BUILD_DIR)-package/sifterra_*.deb

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD_DIR)
