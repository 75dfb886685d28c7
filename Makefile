# Convenience front end: `make run` and `make test` are the two commands of the README.
BUILD ?= build
JOBS ?= $(shell nproc)
HOME_DIR ?= $(CURDIR)/$(BUILD)/data

.PHONY: deps configure build run test bench clean fuzz

# `make test SAN=1`: the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# in its own folder.
ifeq ($(SAN),1)
BUILD := build-san
SAN_FLAGS := -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
	-DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
export ASAN_OPTIONS ?= detect_leaks=0
endif

# `make fuzz`: the statement translator under libFuzzer for FUZZ_SECONDS, seeded with the
# statements of the catalogue; inputs that fail are written to fuzz/regressions.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(SAN_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/bin/quillory --home $(HOME_DIR)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) $(if $(DIR),-L $(DIR),)

fuzz: deps
	@cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS)
	@mkdir -p $(FUZZ_BUILD)/corpus
	@grep -v -e '^--' -e '^[[:space:]]*$$' tests/data/access_statements.sql | \
		split -l 1 -a 3 - $(FUZZ_BUILD)/corpus/statement-
	$(FUZZ_BUILD)/fuzz_accesssql -max_total_time=$(FUZZ_SECONDS) -timeout=10 -max_len=4096 \
		-artifact_prefix=fuzz/regressions/ $(FUZZ_BUILD)/corpus fuzz/regressions

clean:
	rm -rf $(BUILD)
