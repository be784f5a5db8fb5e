// 操作系统层测试共用的小工具：中文名的临时目录、切换目录、临时环境变量、替换标准流、数组实参、结果拆解。
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cstdlib>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "测试/测试辅助.hpp"
#include "运行时支持库/原生/终端.hpp"

// 测试起的服务器子进程在 fork 之后先调用：测试进程一死它就死（有 PR_SET_PDEATHSIG 的平台），
// 最多再活 秒数 秒（闹钟跨 exec 保留）。测试进程崩溃时不留下占着输出管道的孤儿。
inline void 随测试进程结束(pid_t 测试进程, unsigned 秒数 = 120) {
#ifdef __linux__
  // The request has to come before the parent check below. A parent that dies after this line
  // triggers SIGKILL, and one that died earlier is caught by getppid, so no gap is left between
  // the two.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  if (getppid() != 测试进程) _exit(1);  // fork 之后、设好之前测试进程已经死了
  alarm(秒数);
}

// mkdtemp 建的目录，析构时连同内容删掉。
class 临时目录 {
 public:
  explicit 临时目录(const std::string &用途 = "系统") {
    std::string 模板 = "/tmp/禾语测试-" + 用途 + "-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and 路径 is
    // taken from it only after success.
    if (!mkdtemp(模板.data())) std::abort();
    路径 = 模板;
  }
  ~临时目录() {
    chmod(路径.c_str(), 0700);
    // Modes are restored first because rm cannot empty a folder it may not enter, and some tests
    // leave one with mode 0. The status tested is that of rm, the last command. The path stands in
    // single quotes, so 用途 must not contain one.
    std::string 命令 = "chmod -R u+rwx '" + 路径 + "' 2>/dev/null; rm -rf '" + 路径 + "'";
    if (std::system(命令.c_str()) != 0) ADD_FAILURE() << "删不掉临时目录 " << 路径;
  }
  临时目录(const 临时目录 &) = delete;
  临时目录 &operator=(const 临时目录 &) = delete;
  std::string 下(const std::string &名) const { return 路径 + "/" + 名; }
  std::string 路径;
};

inline void 写入(const std::string &路径, const std::string &内容, mode_t 权限 = 0644) {
  int fd = open(路径.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 权限);
  ASSERT_GE(fd, 0) << 路径;
  ASSERT_EQ(write(fd, 内容.data(), 内容.size()), static_cast<ssize_t>(内容.size()));
  close(fd);
  // open filters the mode through the umask and ignores it for an existing file, so it is set
  // again here. With umask 022, 0077 would otherwise end up as 0055.
  chmod(路径.c_str(), 权限);
}

inline std::string 读出(const std::string &路径) {
  std::string 内容;
  int fd = open(路径.c_str(), O_RDONLY | O_CLOEXEC);
  // ASSERT returns without a value and so cannot be used in a function that returns a string.
  // After a failed open the tests of fd below skip the reading, and the result is empty.
  EXPECT_GE(fd, 0) << 路径;
  char 块[4096];
  ssize_t n;
  while (fd >= 0 && (n = read(fd, 块, sizeof 块)) > 0) 内容.append(块, static_cast<size_t>(n));
  if (fd >= 0) close(fd);
  return 内容;
}

// 在作用域内换当前目录，离开时回到原处（原处用描述符记住，多深都回得去）。
class 切换目录 {
 public:
  // With "." as the target nothing moves yet, but the place to return to is recorded, which suits
  // tests that change directory themselves.
  explicit 切换目录(const std::string &目标) : 原处(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (原处 < 0 || chdir(目标.c_str()) != 0) std::abort();
  }
  ~切换目录() {
    if (fchdir(原处) != 0) std::abort();
    close(原处);
  }
  切换目录(const 切换目录 &) = delete;
  切换目录 &operator=(const 切换目录 &) = delete;

 private:
  int 原处;
};

// 在作用域内设定（或删去，新值为 nullopt）一个环境变量，离开时复原。
class 临时环境变量 {
 public:
  临时环境变量(const char *名, std::optional<std::string> 新值) : 名(名) {
    // The old value is copied before setenv or unsetenv runs, as either may invalidate the pointer
    // from getenv. A variable that was set but empty is restored as empty, not removed.
    if (const char *旧 = std::getenv(名)) 原值 = 旧;
    if (新值) setenv(名, 新值->c_str(), 1);
    else unsetenv(名);
  }
  ~临时环境变量() {
    if (原值) setenv(名, 原值->c_str(), 1);
    else unsetenv(名);
  }
  临时环境变量(const 临时环境变量 &) = delete;
  临时环境变量 &operator=(const 临时环境变量 &) = delete;

 private:
  const char *名;
  std::optional<std::string> 原值;
};

// 在作用域内把描述符 目标 换成 新描述符，离开时换回。
class 替换描述符 {
 public:
  // The saved copy gets a number of 10 or higher, which leaves the low numbers alone, and its
  // close-on-exec flag keeps it out of programs the test starts. dup2 leaves that flag off on 目标,
  // so those programs do inherit the replacement.
  替换描述符(int 目标, int 新描述符) : 目标(目标), 原来(fcntl(目标, F_DUPFD_CLOEXEC, 10)) {
    if (原来 < 0 || dup2(新描述符, 目标) < 0) std::abort();
  }
  ~替换描述符() {
    dup2(原来, 目标);
    close(原来);
  }
  替换描述符(const 替换描述符 &) = delete;
  替换描述符 &operator=(const 替换描述符 &) = delete;

 private:
  int 目标, 原来;
};

// 原生函数的参数数组，连同各个串整个放在 C++ 内存里：不在堆上，回收不会挪动它。
class 参数数组 {
 public:
  explicit 参数数组(const std::vector<std::string> &实参们) : 文本们(实参们.begin(), 实参们.end()) {
    for (auto &a : 文本们) 元素.push_back(静态串值(a.c_str(), a.size()));
    // data() is taken only after the loop has added the last element, since a push_back may move
    // the vector's storage.
    对[0] = 元组值(元素.empty() ? nullptr : 元素.data(), 元素.size());
    对[1] = 整数值(static_cast<int64_t>(元素.size()));
  }
  参数数组(const 参数数组 &) = delete;
  参数数组 &operator=(const 参数数组 &) = delete;
  值 数组() const { return 元组值(const_cast<值 *>(对), 2); }

 private:
  std::deque<std::string> 文本们;
  std::vector<值> 元素;
  值 对[2];
};

// 指着留到进程结束的字节的静态串：要活过回收又不必登记为根的实参用它。
inline 值 留存串(const std::string &文本内容) {
  static std::deque<std::string> 留着;
  // A deque does not move existing elements when it grows at the end, so pointers handed out
  // earlier stay valid. In a vector, short strings would move along with their bytes.
  留着.push_back(文本内容);
  return 静态串值(留着.back().c_str(), 留着.back().size());
}

// (爻, 字符串) 拆成 C++ 值。
inline std::pair<bool, std::string> 爻与串(值 r) { return {取爻(元组元素(r, 0)), 文本(元组元素(r, 1))}; }

// 数组的字符串元素。
inline std::vector<std::string> 数组文本(值 数组) {
  std::vector<std::string> 结果们;
  // An array is a pair: item 0 is the tuple of elements and item 1 their count, the same layout
  // that 参数数组 builds.
  for (uint64_t i = 0; i < 元组元素(数组, 1).载荷; ++i) 结果们.push_back(文本(元组元素(元组元素(数组, 0), i)));
  return 结果们;
}

// 测试自己开的伪终端；从端在作用域内顶替描述符 0。
class 伪终端 {
 public:
  伪终端() {
    主端 = posix_openpt(O_RDWR | O_NOCTTY);
    if (主端 < 0 || grantpt(主端) != 0 || unlockpt(主端) != 0) std::abort();
    从端 = open(ptsname(主端), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (从端 < 0) std::abort();
    替换 = std::make_unique<替换描述符>(0, 从端);
  }
  ~伪终端() {
    // Raw mode must be left while descriptor 0 is still the slave side. Only then is 0 put back
    // and the slave closed.
    禾语_退出终端原始输入模式();
    替换.reset();
    close(从端);
    if (主端 >= 0) close(主端);
  }
  void 输入(const std::string &字节) const {
    ASSERT_EQ(write(主端, 字节.data(), 字节.size()), static_cast<ssize_t>(字节.size()));
  }
  // 等从端输入队列里有 n 个字节（行规程把主端写的东西转过来要一点时间）。
  void 等到可读(int n) const {
    // Up to 5000 rounds of one millisecond give the bytes about five seconds to arrive before the
    // test fails.
    for (int i = 0; i < 5000; ++i) {
      int 有 = 0;
      if (ioctl(0, FIONREAD, &有) == 0 && 有 >= n) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "伪终端输入迟迟不到";
  }
  // 等从端输入队列读空（读的一方拿走了已到的字节）。
  void 等到读完() const {
    for (int i = 0; i < 5000; ++i) {
      int 有 = 0;
      if (ioctl(0, FIONREAD, &有) == 0 && 有 == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "伪终端输入迟迟没被读走";
  }
  void 关闭主端() {
    close(主端);
    // The value -1 stops the destructor from closing the same number again, which might by then
    // belong to another file.
    主端 = -1;
  }
  struct termios 设置() const {
    struct termios t;
    tcgetattr(0, &t);
    return t;
  }
  int 主端 = -1, 从端 = -1;

 private:
  std::unique_ptr<替换描述符> 替换;
};

// 把描述符 fd 接到临时文件上做 动作，返回写进去的字节。
template <class 动作类>
std::string 截取输出(int fd, 动作类 动作) {
  临时目录 目录("终端");
  std::string 文件 = 目录.下("输出");
  int 出 = open(文件.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  {
    // The inner block puts fd back before the file is read, so messages from 读出 reach the original
    // stream.
    替换描述符 换(fd, 出);
    动作();
  }
  close(出);
  return 读出(文件);
}


// 在作用域内让标准输入读一条装好 内容 的管道（内容须放得进管道缓冲）。
class 管道输入 {
 public:
  explicit 管道输入(const std::string &内容) {
    int 管道[2];
    if (pipe(管道) != 0) std::abort();
    // Nobody reads yet, so content larger than the pipe would block here. Closing the write end
    // afterwards lets the reader meet the end of input after the last byte.
    if (write(管道[1], 内容.data(), 内容.size()) != static_cast<ssize_t>(内容.size())) std::abort();
    close(管道[1]);
    读端 = 管道[0];
    替换 = std::make_unique<替换描述符>(0, 读端);
    // stdin remembers an end of file seen earlier, so the flag is cleared here and again when the
    // old input returns.
    clearerr(stdin);
  }
  ~管道输入() {
    替换.reset();
    clearerr(stdin);
    close(读端);
  }
  管道输入(const 管道输入 &) = delete;
  管道输入 &operator=(const 管道输入 &) = delete;

 private:
  int 读端;
  std::unique_ptr<替换描述符> 替换;
};
