# 两条命令：make run 构建并启动外壳，make test 构建并运行全部测试。
# make、make run、make install 只构建 hysh（CMake 与 C++20 编译器即可）；测试目标才要 GoogleTest。
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
CMAKE ?= cmake
PREFIX ?= /usr/local
# 消毒器构建与第二个压力构建用 Clang：求值次序不同的两种编译器都要编译通过、测试通过。
CLANG_CXX ?= $(shell command -v clang++ 2>/dev/null || echo c++)

define 配置
	@$(CMAKE) -S . -B $(1) $(2) >/dev/null
	@$(CMAKE) --build $(1) -j $(JOBS)
endef

# 模糊测试要 Clang 的 libFuzzer。
FUZZ_CXX ?= clang++
FUZZ_SECONDS ?= 60

.PHONY: all build run test test-stress test-stress-clang test-asan test-nopinyin bench fuzz fuzz-smoke install uninstall clean

all: build

build:
	$(call 配置,build,-DCMAKE_BUILD_TYPE=Release -DHY_TESTS=OFF)

run: build
	./build/hysh

test:
	$(call 配置,build,-DCMAKE_BUILD_TYPE=Release -DHY_TESTS=ON)
	cd build && ctest --output-on-failure -j $(JOBS)

test-stress:
	$(call 配置,build-stress,-DCMAKE_BUILD_TYPE=Release -DHY_STRESS=ON -DHY_TESTS=ON)
	cd build-stress && ctest --output-on-failure -j $(JOBS)

test-stress-clang:
	$(call 配置,build-stress-clang,-DCMAKE_BUILD_TYPE=Release -DHY_STRESS=ON -DHY_TESTS=ON -DCMAKE_CXX_COMPILER=$(CLANG_CXX))
	cd build-stress-clang && ctest --output-on-failure -j $(JOBS)

test-asan:
	$(call 配置,build-asan,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHY_SANITIZE=ON -DHY_TESTS=ON -DCMAKE_CXX_COMPILER=$(CLANG_CXX))
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

# 不带拼音表的构建：拼音只走回退规则，只跑拼音的用例。
test-nopinyin:
	$(call 配置,build-nopinyin,-DCMAKE_BUILD_TYPE=Release -DHY_PINYIN_TABLE=OFF -DHY_TESTS=ON)
	./build-nopinyin/hytests --gtest_filter='拼音*'

# BENCH_ARGS 传给 Google Benchmark，例如 --benchmark_filter=协议调用。
bench:
	$(call 配置,build-bench,-DCMAKE_BUILD_TYPE=Release -DHY_BENCH=ON -DHY_TESTS=OFF)
	./build-bench/hybench $(BENCH_ARGS)

# 每个模糊目标在普通与压力回收两种构建里各跑 FUZZ_SECONDS 秒，从提交的种子语料出发。
fuzz:
	$(call 配置,build-fuzz,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHY_FUZZ=ON -DCMAKE_CXX_COMPILER=$(FUZZ_CXX))
	$(call 配置,build-fuzz-stress,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHY_FUZZ=ON -DHY_STRESS=ON -DCMAKE_CXX_COMPILER=$(FUZZ_CXX))
	模糊测试/运行.sh $(FUZZ_SECONDS) build-fuzz build-fuzz-stress

# 持续集成用：每个目标只跑十秒。
fuzz-smoke:
	$(MAKE) fuzz FUZZ_SECONDS=10

# 安装到 $(DESTDIR)$(PREFIX)：bin/hysh 与 share/man/man1/hysh.1。
install: build
	$(CMAKE) --install build --prefix "$(PREFIX)"

uninstall:
	rm -f "$(DESTDIR)$(PREFIX)/bin/hysh" "$(DESTDIR)$(PREFIX)/share/man/man1/hysh.1"

clean:
	rm -rf build build-stress build-stress-clang build-asan build-nopinyin build-bench build-fuzz build-fuzz-stress
