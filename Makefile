# The two commands of the README. Both install what is missing, then build.
BUILD ?= build
SAN_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)

.PHONY: run test test-sanitize build setup bench clean assets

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

test-sanitize: setup
	@cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMOTORBIKE_SANITIZE=ON -DMOTORBIKE_BENCHMARKS=OFF > /dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do $$b; done

# The scripted art: installs Blender only for this target, rebuilds every model and texture, then
# reads the exports back against the conventions in tools/assets/README.md.
assets:
	@tools/assets/install_blender.sh
	@mkdir -p $(BUILD)
	@blender -b --factory-startup --python-exit-code 1 --python tools/assets/build_all.py -- . \
		> $(BUILD)/assets.log 2>&1 || (cat $(BUILD)/assets.log; exit 1)
	@grep '^asset' $(BUILD)/assets.log
	@tools/assets/inspect_glb.py assets/models/*.glb > /dev/null

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
