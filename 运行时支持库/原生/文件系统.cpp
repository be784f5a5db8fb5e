/*
 * Gives the runtime blocking file access: reading, writing, deleting, listing, path tests, folder
 * stamps and the working directory. Most failures print the path and abort, while the trying and
 * existence variants return a flag instead. Data from the system is mostly gathered in native
 * buffers and then copied to the heap, so a collection cannot move it midway. Folder stamps rest
 * on a shared table of records, refreshed from inotify events on Linux and from modification times
 * elsewhere; a changed stamp tells the caller to look at the folder again.
 */
#include "文件系统.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "运行时栈.hpp"

namespace {
// 写一行带路径的说明到标准错误，再中止。
[[noreturn]] void 报路径并中止(const char *格式, 值 路径, const char *中止消息) {
  // 格式 must contain exactly one %s, which the path fills.
  std::fprintf(stderr, 格式, 串字节(路径));
  报错并中止(中止消息);
}

// 本运行时打开的描述符一律执行时关闭，子进程只看得见 0、1、2。
int 打开(const char *路径, int 标志, mode_t 权限 = 0) {
  int 描述符;
  do 描述符 = open(路径, 标志 | O_CLOEXEC, 权限);
  while (描述符 < 0 && errno == EINTR);
  return 描述符;
}

ssize_t 读取不怕打断(int 描述符, char *缓冲, size_t 字节数) {
  ssize_t n;
  do n = read(描述符, 缓冲, 字节数);
  while (n < 0 && errno == EINTR);
  return n;
}
}  // namespace

// —— 读 ——

// 文件大小只用来定初始容量，一直读到流的尽头：管道和设备也读得完整；读出错不当作读完。
值 禾语_同步读取文件(值 路径) {
  int 描述符 = 打开(串字节(路径), O_RDONLY);
  if (描述符 < 0) 报路径并中止("无法打开文件：%s\n", 路径, "读取文件失败");
  // 普通文件按大小定容量，多留一个字节，读到文件尾的那次 read 不必先扩容。
  struct stat 状态;
  bool 知道大小 = fstat(描述符, &状态) == 0 && S_ISREG(状态.st_mode) && 状态.st_size > 0;
  size_t 容量 = 知道大小 ? static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(状态.st_size), 串长上限)) + 1
                         : 4096;
  auto 缓冲 = static_cast<char *>(std::malloc(容量));
  if (!缓冲) 报错并中止("读取文件时无法分配内存");
  size_t 长度 = 0;
  for (;;) {
    if (长度 == 容量) {
      // Capacity is capped at one byte above the limit, so a full buffer of that size proves the
      // content is too long.
      if (容量 > 串长上限) 报错并中止("字节串长度超过运行时上限");
      size_t 新容量 = std::min<size_t>(2 * 容量, 串长上限 + 1);
      auto 新 = static_cast<char *>(std::realloc(缓冲, 新容量));
      if (!新) 报错并中止("读取文件时无法分配内存");
      缓冲 = 新;
      容量 = 新容量;
    }
    ssize_t n = 读取不怕打断(描述符, 缓冲 + 长度, 容量 - 长度);
    if (n == 0) break;
    if (n < 0) 报路径并中止("无法读取文件：%s\n", 路径, "读取文件失败");
    长度 += static_cast<size_t>(n);
  }
  close(描述符);
  值 s = 新建堆串(缓冲, 长度);
  std::free(缓冲);
  return s;
}

值 禾语_同步读取文件字节串(值 路径) {
  int 描述符 = 打开(串字节(路径), O_RDONLY);
  if (描述符 < 0) 报路径并中止("无法打开文件：%s\n", 路径, "读取文件字节串失败");
  // The size comes from seeking, so a pipe aborts here, whereas 禾语_同步读取文件 can read one to its end.
  off_t 尾 = lseek(描述符, 0, SEEK_END);
  if (尾 < 0) 报错并中止("读取文件字节串时无法确定文件大小");
  uint64_t 大小 = static_cast<uint64_t>(尾);
  if (大小 > 4294967295ull) 报错并中止("文件过大，无法读入字节串");
  if (lseek(描述符, 0, SEEK_SET) != 0) 报错并中止("读取文件字节串时无法回到文件开头");
  if (大小 > 串长上限) 报错并中止("字节串长度超过运行时上限");
  值 s = 新建堆串(大小);
  char *目标 = 可写字节(s);
  for (uint64_t 已读 = 0; 已读 < 大小;) {
    ssize_t n = 读取不怕打断(描述符, 目标 + 已读, 大小 - 已读);
    // Reaching the end early, for example because the file shrank after it was measured, counts as
    // a failure too.
    if (n <= 0) 报错并中止("读取文件字节串时未能读完整个文件");
    已读 += static_cast<uint64_t>(n);
  }
  if (close(描述符) != 0) 报错并中止("关闭已读取文件失败");
  return s;
}

// —— 写 ——

namespace {
// 文本与字节串两种写法的中止消息；关闭失败 为空时，关闭失败按写入失败报告。
struct 写入消息 {
  const char *复制失败;
  const char *写入失败;
  const char *关闭失败;
};

// 建好上级文件夹后写入全部字节。
void 写入文件(值 路径, const char *字节, size_t 长度, const 写入消息 &消息) {
  // A private copy is needed because the last slash is overwritten to cut off the file name:
  // "a/b.txt" leaves "a" to be created.
  char *副本 = strdup(串字节(路径));
  if (!副本) 报错并中止(消息.复制失败);
  // 只在最后一个 "/" 不是首字节时建上级：根目录下的文件什么也不建。
  char *最后斜杠 = std::strrchr(副本, '/');
  if (最后斜杠 && 最后斜杠 != 副本) {
    *最后斜杠 = '\0';
    if (递归创建文件夹(副本) != 0) 报路径并中止("无法递归创建文件夹：%s\n", 路径, "创建文件夹失败");
  }
  std::free(副本);
  int 描述符 = 打开(串字节(路径), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (描述符 < 0) 报路径并中止("无法打开文件：%s\n", 路径, 消息.写入失败);
  // write may accept fewer bytes than asked, so the loop continues from what was taken.
  for (size_t 已写 = 0; 已写 < 长度;) {
    ssize_t n = write(描述符, 字节 + 已写, 长度 - 已写);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) 报路径并中止("无法写入文件：%s\n", 路径, 消息.写入失败);
    已写 += static_cast<size_t>(n);
  }
  // Some file systems report a delayed write error only at close, so its result matters here.
  if (close(描述符) != 0) {
    if (消息.关闭失败) 报错并中止(消息.关闭失败);
    报路径并中止("无法写入文件：%s\n", 路径, 消息.写入失败);
  }
}

// mkdir 失败于 EEXIST 时，已有的是文件夹就算成功，是别的东西就是 ENOTDIR。
bool 建一级(const char *路径) {
  if (mkdir(路径, 0777) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat 状态;
  if (stat(路径, &状态) != 0) return false;
  if (S_ISDIR(状态.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}
}  // namespace

int 递归创建文件夹(const char *路径) {
  char *副本 = strdup(路径);
  if (!副本) return -1;
  bool 成功 = true;
  // Starting at the second byte skips a leading slash. For "/a/b" the loop creates "/a", and the
  // call after it creates "/a/b".
  for (char *p = 副本 + 1; 成功 && *p; ++p) {
    if (*p != '/') continue;
    *p = '\0';
    成功 = 建一级(副本);
    *p = '/';
  }
  if (成功) 成功 = 建一级(副本);
  // free may change errno, and callers need the reason for the failed mkdir.
  int 原因 = errno;
  std::free(副本);
  errno = 原因;
  return 成功 ? 0 : -1;
}

// 文本写到第一个 NUL 为止。
值 禾语_同步写入文件(值 路径, 值 文本) {
  写入文件(路径, 串字节(文本), std::strlen(串字节(文本)), {"写入文件时无法复制文件名", "写入文件失败", nullptr});
  return 元;
}

值 禾语_同步写入文件字节串(值 路径, 值 数据) {
  写入文件(路径, 串字节(数据), 串长度(数据),
           {"写入文件字节串时无法复制文件名", "写入文件字节串失败", "关闭已写入文件失败"});
  return 元;
}

值 禾语_同步删除文件(值 路径) {
  if (std::remove(串字节(路径)) != 0) 报路径并中止("无法删除文件：%s\n", 路径, "删除文件失败");
  return 元;
}

// —— 列目录 ——

namespace {
// 条目名连同各自的 NUL 依次放在一块原生缓冲里，最后一次备齐堆空间再做成数组。
struct 目录条目 {
  char *名字们;
  size_t 字节数;
  size_t 容量;
  uint64_t 个数;
};

enum class 列出结果 { 成功, 打不开, 读失败 };

constexpr uint64_t 条目数上限 = (1ull << 59) - 1;

void 记下条目(目录条目 &条目, const char *名字) {
  if (条目.个数 == 条目数上限) 报错并中止("目录条目过多");
  size_t n = std::strlen(名字) + 1;
  while (条目.容量 - 条目.字节数 < n) {
    // Doubling is refused once it would overflow size_t; the null result then takes the same abort
    // path as a failed realloc. The old buffer stays owned by 条目 until the new one is stored.
    auto 新 = 条目.容量 <= SIZE_MAX / 2 ? static_cast<char *>(std::realloc(条目.名字们, 2 * 条目.容量)) : nullptr;
    if (!新) 报错并中止("无法扩展目录条目");
    条目.名字们 = 新;
    条目.容量 *= 2;
  }
  std::memcpy(条目.名字们 + 条目.字节数, 名字, n);
  条目.字节数 += n;
  ++条目.个数;
}

// 系统给的每个条目都收下（含 "." 与 ".."），次序照旧，不排序不过滤。
列出结果 读目录条目(const char *路径, 目录条目 &条目) {
  DIR *目录 = opendir(路径);
  if (!目录) return 列出结果::打不开;
  条目 = {static_cast<char *>(std::malloc(32 * 16)), 0, 32 * 16, 0};
  if (!条目.名字们) 报错并中止("无法分配目录条目");
  for (;;) {
    // readdir returns null both at the end and on error. Clearing errno before each call is what
    // tells the two apart.
    errno = 0;
    struct dirent *项 = readdir(目录);
    if (!项) break;
    记下条目(条目, 项->d_name);
  }
  int 原因 = errno;
  closedir(目录);
  if (原因 == 0) return 列出结果::成功;
  std::free(条目.名字们);
  return 列出结果::读失败;
}

// 一次请求全部槽位，其间不回收，再逐个建串；释放原生缓冲。
值 条目转数组(目录条目 &条目) {
  uint64_t 槽位数 = 条目.个数 + 4;  // 元素、数组对子、外层对子
  for (const char *p = 条目.名字们; p < 条目.名字们 + 条目.字节数; p += std::strlen(p) + 1)
    槽位数 += 堆串槽位数(std::strlen(p) + 1);
  // The request also covers the outer pair built by 禾语_尝试列出文件夹, so neither the raw pointer 元素 nor
  // the finished array can be moved by a later allocation.
  禾语_请求堆空间(槽位数);
  值 *元素 = 条目.个数 ? 分配(条目.个数) : nullptr;
  const char *p = 条目.名字们;
  for (uint64_t i = 0; i < 条目.个数; ++i) {
    size_t n = std::strlen(p);
    元素[i] = 在已备空间建堆串(p, n);
    p += n + 1;
  }
  std::free(条目.名字们);
  return 元组(元组值(元素, 条目.个数), 整数值(static_cast<int64_t>(条目.个数)));
}
}  // namespace

值 禾语_同步列出文件夹(值 路径) {
  目录条目 条目;
  列出结果 r = 读目录条目(串字节(路径), 条目);
  if (r == 列出结果::打不开) {
    std::fprintf(stderr, "无法打开文件夹：%s\n", 串字节(路径));
    std::fflush(stderr);
    报错并中止("无法读取文件夹");
  }
  if (r == 列出结果::读失败) 报错并中止("读取目录条目失败");
  return 条目转数组(条目);
}

值 禾语_尝试列出文件夹(值 路径) {
  目录条目 条目;
  // Failure returns an empty array with count 0 in the same shape as success, so callers can
  // unpack both alike.
  if (读目录条目(串字节(路径), 条目) != 列出结果::成功) return 元组(阴值, 元组(元组值(nullptr, 0), 整数值(0)));
  值 数组 = 条目转数组(条目);
  return 元组(阳值, 数组);
}

// —— 路径测试 ——

static bool 读状态(值 路径, struct stat &状态) { return stat(串字节(路径), &状态) == 0; }

值 禾语_路径是文件夹(值 路径) {
  struct stat 状态;
  if (!读状态(路径, 状态)) 报路径并中止("无法读取路径状态：%s\n", 路径, "判断路径是否为文件夹失败");
  return 爻值(S_ISDIR(状态.st_mode));
}

值 禾语_路径是普通文件(值 路径) {
  struct stat 状态;
  if (!读状态(路径, 状态)) 报路径并中止("无法读取路径状态：%s\n", 路径, "判断路径是否为普通文件失败");
  return 爻值(S_ISREG(状态.st_mode));
}

// 跟随符号链接：悬空链接不存在。
值 禾语_路径存在(值 路径) {
  struct stat 状态;
  return 爻值(读状态(路径, 状态));
}

// Unlike 禾语_路径是文件夹, a failed stat gives false here instead of aborting.
值 禾语_路径是现存文件夹(值 路径) {
  struct stat 状态;
  return 爻值(读状态(路径, 状态) && S_ISDIR(状态.st_mode));
}

值 禾语_路径是现存普通文件(值 路径) {
  struct stat 状态;
  return 爻值(读状态(路径, 状态) && S_ISREG(状态.st_mode));
}

值 禾语_获取文件修改时间(值 路径) {
  struct stat 状态;
  if (!读状态(路径, 状态)) 报路径并中止("无法读取文件状态：%s\n", 路径, "获取文件修改时间失败");
  return 整数值(static_cast<int64_t>(状态.st_mtime));
}

// —— 文件夹印记 ——

namespace {
// 记下的文件夹：路径、身份与修改时间、监视号（−1 没有监视）、其后有没有变动、当前印记。
struct 文件夹记录 {
  std::string 路径;
  dev_t 设备;
  ino_t 节点;
  timespec 修改;
  int 监视;
  bool 变过;
  int64_t 印记;
};
constexpr size_t 记录上限 = 64;
std::vector<文件夹记录> 文件夹记录们;
// One counter serves all records, so a folder dropped from the table and added again gets a new
// number. Stamps start at 1, leaving 0 for a path that is not a readable folder.
int64_t 印记计数;

#ifdef __APPLE__
const timespec &修改时间(const struct stat &状态) { return 状态.st_mtimespec; }
#else
const timespec &修改时间(const struct stat &状态) { return 状态.st_mtim; }
#endif

bool 同一时间(const timespec &甲, const timespec &乙) { return 甲.tv_sec == 乙.tv_sec && 甲.tv_nsec == 乙.tv_nsec; }

// 修改时间离现在不到一秒：同一秒里的下一次改动可能留下同样的时间。
bool 刚改过(const timespec &修改) {
  timespec 现在;
  clock_gettime(CLOCK_REALTIME, &现在);
  // A folder modified at 10.4 s still counts as recent at 11.3 s, but no longer at 11.4 s.
  return 现在.tv_sec < 修改.tv_sec + 1 || (现在.tv_sec == 修改.tv_sec + 1 && 现在.tv_nsec < 修改.tv_nsec);
}

#ifdef __linux__
// 条目的建、删、改名与属性变动（含 chmod）都会报来；描述符不阻塞，读空为止。
constexpr uint32_t 监视事件 =
    IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// −2 means not yet tried; −1 means inotify_init1 failed, which is remembered and not retried.
int 通知描述符 = -2;

int 通知() {
  if (通知描述符 == -2) 通知描述符 = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return 通知描述符;
}

void 标记变过(int 监视) {
  for (auto &r : 文件夹记录们)
    if (监视 < 0 || r.监视 == 监视) r.变过 = true;
}

// 读空事件队列：有事件的文件夹记为变过；队列溢出时全都算变过，监视被撤的不再有监视。
void 收通知() {
  if (通知描述符 < 0) return;
  // Events are read in place through a cast pointer, so the buffer needs their alignment.
  alignas(inotify_event) char 缓冲[4096];
  for (;;) {
    ssize_t n = read(通知描述符, 缓冲, sizeof 缓冲);
    if (n <= 0) return;
    for (char *p = 缓冲; p < 缓冲 + n;) {
      auto *事件 = reinterpret_cast<inotify_event *>(p);
      // A queue overflow means events were lost, so −1 is passed to mark all records.
      标记变过((事件->mask & IN_Q_OVERFLOW) ? -1 : 事件->wd);
      if (事件->mask & IN_IGNORED)
        for (auto &r : 文件夹记录们)
          if (r.监视 == 事件->wd) r.监视 = -1;
      // Events vary in size because a name of len bytes follows the fixed part.
      p += sizeof(inotify_event) + 事件->len;
    }
  }
}

// 同一个文件夹（节点）只有一个监视号，几条记录可能共用：最后一条不用了才撤。
void 撤监视(int 监视) {
  if (监视 < 0) return;
  for (auto &r : 文件夹记录们)
    if (r.监视 == 监视) return;
  inotify_rm_watch(通知描述符, 监视);
}

// 先装监视再读状态，再装一次核对号码：两次之间路径换了文件夹就不算有监视。
int 装监视(const char *路径, struct stat &状态, bool &读到) {
  int 监视 = 通知() < 0 ? -1 : inotify_add_watch(通知描述符, 路径, 监视事件 | IN_ONLYDIR);
  // Reading the state after the watch exists means a later change is reported as an event, leaving
  // no gap between the two.
  读到 = stat(路径, &状态) == 0;
  if (监视 < 0 || !读到) return -1;
  return inotify_add_watch(通知描述符, 路径, 监视事件 | IN_ONLYDIR) == 监视 ? 监视 : -1;
}
#else
void 收通知() {}
void 撤监视(int) {}
// Without inotify the result is −1, so stamps depend on modification times alone.
int 装监视(const char *路径, struct stat &状态, bool &读到) {
  读到 = stat(路径, &状态) == 0;
  return -1;
}
#endif
}  // namespace

值 禾语_文件夹印记(值 路径) {
  // Draining first brings 变过 up to date before it is tested below; events arriving later are seen
  // by the next call.
  收通知();
  std::string 键(串字节(路径), 串长度(路径));
  auto 记录 = std::find_if(文件夹记录们.begin(), 文件夹记录们.end(), [&](const 文件夹记录 &r) { return r.路径 == 键; });
  if (记录 == 文件夹记录们.end()) {
    if (文件夹记录们.size() == 记录上限) {
      // The record added longest ago is dropped, however recently it was used. Its watch number is
      // saved because the erase destroys it.
      int 丢 = 文件夹记录们.front().监视;
      文件夹记录们.erase(文件夹记录们.begin());
      撤监视(丢);
    }
    // A new record starts as changed, so its first successful call issues a stamp.
    文件夹记录们.push_back({键, 0, 0, {}, -1, true, 0});
    记录 = 文件夹记录们.end() - 1;
  }
  struct stat 状态;
  bool 读到 = stat(串字节(路径), &状态) == 0;
  // 还没有监视，或路径已换成另一个文件夹：给现在这个文件夹装上。
  if (读到 && S_ISDIR(状态.st_mode) && (记录->监视 < 0 || 记录->设备 != 状态.st_dev || 记录->节点 != 状态.st_ino)) {
    int 旧 = 记录->监视;
    记录->监视 = -1;
    撤监视(旧);
    记录->监视 = 装监视(串字节(路径), 状态, 读到);
    // Changes made before the watch was in place went unseen, so a new stamp is forced.
    记录->变过 = true;
  }
  if (!读到 || !S_ISDIR(状态.st_mode)) {
    // Marking the record means that a folder which later reappears gets a new stamp, even with the
    // same modification time.
    记录->变过 = true;
    return 元组(整数值(0), 阴值);
  }
  bool 有监视 = 记录->监视 >= 0;
  // Without a watch, a recently modified folder gets a new stamp on each call until a second has
  // passed, because an equal time does not yet prove it is unchanged.
  if (记录->变过 || !同一时间(记录->修改, 修改时间(状态)) || (!有监视 && 刚改过(修改时间(状态)))) {
    记录->设备 = 状态.st_dev;
    记录->节点 = 状态.st_ino;
    记录->修改 = 修改时间(状态);
    记录->变过 = false;
    记录->印记 = ++印记计数;
  }
  // The flag tells the caller whether changes are being watched or merely inferred from the
  // modification time.
  return 元组(整数值(记录->印记), 爻值(有监视));
}

// —— 当前工作目录 ——

// 缓冲不够就倍增，多深的目录都取得到；失败时返回空，errno 说明原因。
static char *读取当前目录() {
  for (size_t 容量 = 1024;; 容量 *= 2) {
    auto 缓冲 = static_cast<char *>(std::malloc(容量));
    if (!缓冲) 报错并中止("无法为当前工作目录分配路径缓冲区");
    if (getcwd(缓冲, 容量)) return 缓冲;
    int 原因 = errno;
    std::free(缓冲);
    errno = 原因;
    // Only ERANGE means the buffer was too small; other errors would recur at any size.
    if (原因 != ERANGE || 容量 > SIZE_MAX / 2) return nullptr;
  }
}

static 值 交出当前目录(char *缓冲) {
  值 s = 新建堆串(缓冲, std::strlen(缓冲));
  std::free(缓冲);
  return s;
}

值 禾语_获取当前工作目录() {
  char *缓冲 = 读取当前目录();
  if (!缓冲) 报错并中止("无法获取当前工作目录");
  return 交出当前目录(缓冲);
}

值 禾语_尝试获取当前工作目录() {
  char *缓冲 = 读取当前目录();
  if (!缓冲) return 元组(阴值, 新建堆串(0));
  值 s = 交出当前目录(缓冲);
  return 元组(阳值, s);
}

值 禾语_切换当前工作目录(值 路径) {
  if (chdir(串字节(路径)) == 0) return 元组(整数值(0), 新建堆串(0));
  // errno is saved at once, before strerror and the allocation can overwrite it.
  int 原因 = errno;
  const char *说明 = std::strerror(原因);
  值 s = 新建堆串(说明, std::strlen(说明));
  return 元组(整数值(原因), s);
}
