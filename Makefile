# The two commands of the README. Both install what is missing, then build.
BUILD ?= build
SAN_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)

FUZZ_SECONDS ?= 60

.PHONY: run test test-sanitize fuzz build setup bench clean assets

setup:
	@scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# With a display the game opens its window; without one it rides the headless demo.
run: build
	@scripts/run.sh $(BUILD)/motorbike $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The sanitizer build is Clang's: one tree checks that Clang builds the project, runs the tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and holds the fuzz targets.
test-sanitize: setup
	@CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMOTORBIKE_SANITIZE=ON \
	  -DMOTORBIKE_BENCHMARKS=OFF -DMOTORBIKE_FUZZ=ON > /dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS from its seed corpus (a copy: what it finds stays out of the tree).
fuzz: test-sanitize
	@scripts/fuzz.sh $(SAN_BUILD) $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do $$b; done

# The scripted art: installs Blender only for this target, rebuilds every model and texture, then
# reads the exports back against the conventions in tools/assets/README.md and rewrites its tables.
assets:
	@scripts/setup.sh blender python3-numpy
	@mkdir -p $(BUILD)
	@blender -b --factory-startup --python-exit-code 1 --python tools/assets/build_all.py -- . \
		> $(BUILD)/assets.log 2>&1 || (cat $(BUILD)/assets.log; exit 1)
	@grep '^asset' $(BUILD)/assets.log
	@tools/assets/inspect_glb.py --budget --readme tools/assets/README.md assets/models/*.glb > /dev/null

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
