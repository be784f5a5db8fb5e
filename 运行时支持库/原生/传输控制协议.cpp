/*
 * Gives the language non-blocking TCP sockets and poll. Integers arrive as tagged values, are
 * range-checked and handed to the system calls; the outcome goes back as a pair of status and
 * payload through 结果对. Status 0 means done, 1 means the call would block or the connection is
 * still in progress, 2 means end of stream when reading, and negative numbers are errors that 错误消息
 * turns into text. A connection that starts with status 1 is settled by calling 完成连接 once the
 * socket becomes writable.
 */
#include "传输控制协议.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "运行时栈.hpp"

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0  // 没有此标志的平台靠 SO_NOSIGPIPE
#endif

namespace {
// Keeps getaddrinfo codes apart from errno values: a code of -2 travels as -20002, and adding the
// base back recovers it.
constexpr int64_t 解析错误基数 = 20000;
constexpr int64_t 超时上限 = INT_MAX;

值 对子(值 甲, 值 乙) {
  值 *格 = 分配(2);
  格[0] = 甲;
  格[1] = 乙;
  return 元组值(格, 2);
}

值 结果对(int64_t 状态, 值 v) { return 对子(整数值(状态), v); }
值 结果对(int64_t 状态, int64_t n) { return 结果对(状态, 整数值(n)); }

// 描述符须在 0 至 int 上限之间；更大的数截断后会指向别的描述符，按无效描述符处理。
bool 取描述符(值 v, int &描述符) {
  int64_t n = 取整数(v);
  if (n < 0 || n > INT_MAX) return false;
  描述符 = static_cast<int>(n);
  return true;
}

bool 超时有效(int64_t 毫秒) { return 毫秒 >= -1 && 毫秒 <= 超时上限; }

short 关注转轮询标志(int64_t 关注) {
  // 1 asks for reading and 2 for writing, so 3 asks for both.
  return static_cast<short>((关注 & 1 ? POLLIN : 0) | (关注 & 2 ? POLLOUT : 0));
}

int64_t 轮询标志转掩码(short 标志) {
  // Several bits can be set together: readable data with a hang-up gives 1 + 8 = 9.
  return (标志 & (POLLIN | POLLPRI) ? 1 : 0) | (标志 & POLLOUT ? 2 : 0) | (标志 & POLLERR ? 4 : 0) |
         (标志 & POLLHUP ? 8 : 0);
}

// 关闭而不改 errno：失败步骤的错误号要留给调用者。
void 关闭保留错误号(int 描述符) {
  int 错误号 = errno;
  close(描述符);
  errno = 错误号;
}

// 主机为空表示不给主机（被动模式下即全部本地地址）。主机里有 NUL 字节会被截断，拒绝。
// 成功得 0 与地址表；参数无效得 −EINVAL；解析失败得 错误码 − 20000。
int64_t 解析地址(值 主机, int64_t 端口, bool 被动, addrinfo *&地址们) {
  if (std::memchr(串字节(主机), '\0', 串长度(主机))) return -EINVAL;
  std::string 端口文本 = std::to_string(端口);
  addrinfo 提示{};
  提示.ai_family = AF_UNSPEC;
  提示.ai_socktype = SOCK_STREAM;
  提示.ai_protocol = IPPROTO_TCP;
  提示.ai_flags = AI_NUMERICSERV | (被动 ? AI_PASSIVE : 0);
  const char *主机名 = 串长度(主机) == 0 ? nullptr : 串字节(主机);
  int 码 = getaddrinfo(主机名, 端口文本.c_str(), &提示, &地址们);
  if (码 != 0) return 码 - 解析错误基数;
  return 0;
}

int 新建套接字(const addrinfo *地址) {
  int 描述符 = socket(地址->ai_family, 地址->ai_socktype, 地址->ai_protocol);
  if (描述符 < 0) return -1;
  if (设置套接字非阻塞且执行时关闭(描述符) != 0) {
    关闭保留错误号(描述符);
    return -1;
  }
  return 描述符;
}

bool 端口有效(int64_t 端口) { return 端口 >= 0 && 端口 < 65536; }

// 读取：上限以内分配原生缓冲，recv 一次。
值 读取(值 套接字, 值 最大字节数, int64_t 上限) {
  int64_t 最多 = 取整数(最大字节数);
  if (最多 < 0 || 最多 >= 上限) return 结果对(-EINVAL, 新建堆串(0));
  // Must come before recv: a zero-length recv returns 0, which the code below would report as end
  // of stream.
  if (最多 == 0) return 结果对(0, 新建堆串(0));
  int 描述符;
  if (!取描述符(套接字, 描述符)) return 结果对(-EBADF, 新建堆串(0));
  std::unique_ptr<char, decltype(&std::free)> 缓冲(static_cast<char *>(std::malloc(static_cast<size_t>(最多))),
                                                   &std::free);
  if (!缓冲) return 结果对(-ENOMEM, 新建堆串(0));
  ssize_t n;
  do n = recv(描述符, 缓冲.get(), static_cast<size_t>(最多), 0);
  while (n < 0 && errno == EINTR);
  if (n > 0) {
    // Only the n bytes received are copied into the runtime heap, however large 最多 was.
    值 数据 = 新建堆串(缓冲.get(), static_cast<uint64_t>(n));
    return 结果对(0, 数据);
  }
  int64_t 状态 = n == 0 ? 2 : (errno == EAGAIN || errno == EWOULDBLOCK) ? 1 : -errno;
  return 结果对(状态, 新建堆串(0));
}

// 从字节序数写入：send 一次，可能只发出一部分。
值 从序数写入(值 套接字, 值 串, 值 起点) {
  int64_t i = 取整数(起点);
  uint64_t 长 = 串长度(串);
  if (i < 0 || static_cast<uint64_t>(i) > 长) return 结果对(-EINVAL, 0);
  // Starting exactly at the end is valid and sends nothing.
  if (static_cast<uint64_t>(i) == 长) return 结果对(0, 0);
  int 描述符;
  if (!取描述符(套接字, 描述符)) return 结果对(-EBADF, 0);
  ssize_t n;
  do n = send(描述符, 串字节(串) + i, 长 - static_cast<uint64_t>(i), MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  // n may be smaller than the remainder; the caller continues from 起点 + n.
  if (n >= 0) return 结果对(0, n);
  return 结果对(errno == EAGAIN || errno == EWOULDBLOCK ? 1 : -errno, 0);
}

// 只有元值的几个操作：0 或 −errno。
值 元结果(int 返回码) { return 结果对(返回码 == 0 ? 0 : -errno, 元); }
}  // namespace

int 设置套接字非阻塞且执行时关闭(int 描述符) {
  int 状态标志 = fcntl(描述符, F_GETFL);
  // Existing flags are read first, because F_SETFL replaces the whole set.
  if (状态标志 < 0 || fcntl(描述符, F_SETFL, 状态标志 | O_NONBLOCK) < 0) return -1;
  int 描述符标志 = fcntl(描述符, F_GETFD);
  if (描述符标志 < 0 || fcntl(描述符, F_SETFD, 描述符标志 | FD_CLOEXEC) < 0) return -1;
#ifdef SO_NOSIGPIPE
  int 开 = 1;
  if (setsockopt(描述符, SOL_SOCKET, SO_NOSIGPIPE, &开, sizeof 开) < 0) return -1;
#endif
  return 0;
}

值 禾语_传输控制协议_监听(值 主机, 值 端口, 值 积压数) {
  int64_t 积压 = 取整数(积压数), 口 = 取整数(端口);
  if (积压 < 0 || 积压 > INT_MAX || !端口有效(口)) return 结果对(-EINVAL, -1);
  addrinfo *地址们;
  int64_t 状态 = 解析地址(主机, 口, true, 地址们);
  if (状态 != 0) return 结果对(状态, -1);
  // Reported only when the address list yields no attempt at all; each failed attempt overwrites
  // it.
  int 上个错误 = EADDRNOTAVAIL;
  int 监听者 = -1;
  for (addrinfo *a = 地址们; a && 监听者 < 0; a = a->ai_next) {
    int 描述符 = 新建套接字(a);
    if (描述符 < 0) {
      上个错误 = errno;
      continue;
    }
    int 开 = 1;
    if (setsockopt(描述符, SOL_SOCKET, SO_REUSEADDR, &开, sizeof 开) == 0 && bind(描述符, a->ai_addr, a->ai_addrlen) == 0 &&
        listen(描述符, static_cast<int>(积压)) == 0) {
      监听者 = 描述符;
    } else {
      // Saved before close, which may change errno.
      上个错误 = errno;
      close(描述符);
    }
  }
  freeaddrinfo(地址们);
  return 监听者 >= 0 ? 结果对(0, 监听者) : 结果对(-上个错误, -1);
}

值 禾语_传输控制协议_开始连接(值 主机, 值 端口) {
  int64_t 口 = 取整数(端口);
  // An empty host would become a null name, which getaddrinfo resolves to loopback when not
  // passive, so it is refused here.
  if (串长度(主机) == 0 || !端口有效(口)) return 结果对(-EINVAL, -1);
  addrinfo *地址们;
  int64_t 状态 = 解析地址(主机, 口, false, 地址们);
  if (状态 != 0) return 结果对(状态, -1);
  int 上个错误 = ECONNREFUSED;
  值 r = 元;
  bool 有结果 = false;
  for (addrinfo *a = 地址们; a && !有结果; a = a->ai_next) {
    int 描述符 = 新建套接字(a);
    if (描述符 < 0) {
      上个错误 = errno;
      continue;
    }
    if (connect(描述符, a->ai_addr, a->ai_addrlen) == 0) {
      r = 结果对(0, 描述符), 有结果 = true;
    } else if (errno == EINPROGRESS || errno == EALREADY || errno == EINTR) {
      // The handshake continues in the background, even after EINTR, so the descriptor is kept and
      // later addresses are not tried.
      r = 结果对(1, 描述符), 有结果 = true;
    } else {
      上个错误 = errno;
      close(描述符);
    }
  }
  freeaddrinfo(地址们);
  return 有结果 ? r : 结果对(-上个错误, -1);
}

// 挂起的错误为零时再问对端地址：有的系统在握手未完时 SO_ERROR 也是零。
值 禾语_传输控制协议_完成连接(值 套接字) {
  int 描述符;
  if (!取描述符(套接字, 描述符)) return 结果对(-EBADF, 套接字);
  int 挂起错误 = 0;
  socklen_t 长 = sizeof 挂起错误;
  if (getsockopt(描述符, SOL_SOCKET, SO_ERROR, &挂起错误, &长) < 0) return 结果对(-errno, 套接字);
  if (挂起错误 == EINPROGRESS || 挂起错误 == EALREADY) return 结果对(1, 套接字);
  if (挂起错误 != 0) return 结果对(-挂起错误, 套接字);
  sockaddr_storage 对端;
  socklen_t 对端长 = sizeof 对端;
  if (getpeername(描述符, reinterpret_cast<sockaddr *>(&对端), &对端长) < 0 && errno == ENOTCONN)
    return 结果对(1, 套接字);
  return 结果对(0, 套接字);
}

值 禾语_传输控制协议_接受(值 监听套接字) {
  int 监听者;
  if (!取描述符(监听套接字, 监听者)) return 结果对(-EBADF, -1);
  int 描述符;
  do 描述符 = accept(监听者, nullptr, nullptr);
  while (描述符 < 0 && errno == EINTR);
  if (描述符 < 0) return 结果对(errno == EAGAIN || errno == EWOULDBLOCK ? 1 : -errno, -1);
  // Accepted sockets do not portably inherit these flags from the listener, so they are set on
  // each one.
  if (设置套接字非阻塞且执行时关闭(描述符) != 0) {
    关闭保留错误号(描述符);
    return 结果对(-errno, -1);
  }
  return 结果对(0, 描述符);
}

值 禾语_传输控制协议_读取(值 套接字, 值 最大字节数) { return 读取(套接字, 最大字节数, 4294967295ll); }
值 禾语_传输控制协议_读取字节串(值 套接字, 值 最大字节数) { return 读取(套接字, 最大字节数, 4294967296ll); }

值 禾语_传输控制协议_从字节序数写入(值 套接字, 值 文本, 值 起点) { return 从序数写入(套接字, 文本, 起点); }
值 禾语_传输控制协议_从字节序数写入字节串(值 套接字, 值 字节串, 值 起点) {
  return 从序数写入(套接字, 字节串, 起点);
}

值 禾语_传输控制协议_等待(值 套接字, 值 关注, 值 超时) {
  int64_t 关注码 = 取整数(关注), 毫秒 = 取整数(超时);
  if (关注码 < 1 || 关注码 > 3 || !超时有效(毫秒)) return 结果对(-EINVAL, 0);
  int 描述符;
  if (!取描述符(套接字, 描述符)) return 结果对(-EBADF, 0);
  pollfd 项{描述符, 关注转轮询标志(关注码), 0};
  int n;
  do n = poll(&项, 1, static_cast<int>(毫秒));
  while (n < 0 && errno == EINTR);
  if (n < 0) return 结果对(-errno, 0);
  if (n == 0) return 结果对(0, 0);
  // POLLNVAL means the number is not an open descriptor; it becomes an error rather than a mask
  // bit.
  if (项.revents & POLLNVAL) return 结果对(-EBADF, 0);
  return 结果对(0, 轮询标志转掩码(项.revents));
}

值 禾语_传输控制协议_获取本地端口(值 套接字) {
  int 描述符;
  if (!取描述符(套接字, 描述符)) return 结果对(-EBADF, -1);
  alignas(sockaddr_storage) unsigned char 地址[128];
  socklen_t 长 = sizeof 地址;
  if (getsockname(描述符, reinterpret_cast<sockaddr *>(地址), &长) < 0) return 结果对(-errno, -1);
  int 族 = reinterpret_cast<sockaddr *>(地址)->sa_family;
  if (族 == AF_INET) return 结果对(0, ntohs(reinterpret_cast<sockaddr_in *>(地址)->sin_port));
  if (族 == AF_INET6) return 结果对(0, ntohs(reinterpret_cast<sockaddr_in6 *>(地址)->sin6_port));
  return 结果对(-EAFNOSUPPORT, -1);
}

值 禾语_传输控制协议_设置无延迟(值 套接字, 值 开) {
  int 描述符;
  if (!取描述符(套接字, 描述符)) return 结果对(-EBADF, 元);
  int 标志 = 取爻(开) ? 1 : 0;
  return 元结果(setsockopt(描述符, IPPROTO_TCP, TCP_NODELAY, &标志, sizeof 标志));
}

值 禾语_传输控制协议_关闭写入(值 套接字) {
  int 描述符;
  if (!取描述符(套接字, 描述符)) return 结果对(-EBADF, 元);
  return 元结果(shutdown(描述符, SHUT_WR));
}

值 禾语_传输控制协议_关闭(值 套接字) {
  int 描述符;
  if (!取描述符(套接字, 描述符)) return 结果对(-EBADF, 元);
  // Not repeated on EINTR: on Linux the number is already released and may belong to a new
  // descriptor.
  return 元结果(close(描述符));
}

值 禾语_传输控制协议_错误消息(值 状态) {
  int64_t s = 取整数(状态);
  const char *文本;
  // The window reaches 100 to either side of the base because getaddrinfo codes are negative on
  // some systems and positive on others.
  if (s >= -20100 && s <= -19900) {
    文本 = gai_strerror(static_cast<int>(s + 解析错误基数));
  } else {
    // Negating as unsigned keeps the smallest int64_t from overflowing; anything beyond INT_MAX is
    // shown as EINVAL.
    uint64_t 绝对值 = s < 0 ? 0 - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
    文本 = std::strerror(绝对值 > INT_MAX ? EINVAL : static_cast<int>(绝对值));
  }
  if (!文本 || !*文本) 文本 = "未知传输控制协议错误";
  return 新建堆串(文本, std::strlen(文本));
}

值 禾语_异步_输入输出多路等待(值 项们, 值 超时) {
  int64_t 毫秒 = 取整数(超时);
  uint64_t 项数 = static_cast<uint64_t>(取整数(元组元素(项们, 1)));
  值 空数组 = 对子(元组值(nullptr, 0), 整数值(0));
  if (!超时有效(毫秒) || 项数 > static_cast<uint64_t>(INT_MAX)) return 结果对(-EINVAL, 空数组);
  // One slot is allocated even for no items; poll then simply waits out the timeout.
  std::unique_ptr<pollfd[]> 轮询项(new (std::nothrow) pollfd[项数 ? 项数 : 1]);
  if (!轮询项) return 结果对(-ENOMEM, 空数组);
  for (uint64_t i = 0; i < 项数; ++i) {
    值 项 = 元组元素(元组元素(项们, 0), i);
    int64_t 关注码 = 取整数(元组元素(项, 1));
    int 描述符;
    // One bad item rejects the whole call before poll runs.
    if (!取描述符(元组元素(项, 0), 描述符) || 关注码 < 1 || 关注码 > 3) return 结果对(-EINVAL, 空数组);
    轮询项[i] = {描述符, 关注转轮询标志(关注码), 0};
  }
  int n;
  do n = poll(轮询项.get(), static_cast<nfds_t>(项数), static_cast<int>(毫秒));
  while (n < 0 && errno == EINTR);
  if (n < 0) return 结果对(-errno, 空数组);
  // 掩码元组 项数 格，数组对子两格，结果对子两格。
  禾语_请求堆空间(项数 + 4);
  值 *掩码们 = 分配(项数);
  // Masks keep the order of 项们. A descriptor that is not open gets mask 4 in its own slot, so the
  // other results are still delivered.
  for (uint64_t i = 0; i < 项数; ++i)
    掩码们[i] = 整数值(轮询项[i].revents & POLLNVAL ? 4 : 轮询标志转掩码(轮询项[i].revents));
  return 结果对(0, 对子(元组值(掩码们, 项数), 整数值(static_cast<int64_t>(项数))));
}
