#include "标准库/网络.hpp"

namespace 标准库::汇集::网络 {
禾语模块单元(网络定义表)

禾语模块初始化(网络定义表)
}  // namespace 标准库::汇集::网络
