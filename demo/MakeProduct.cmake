# Lays out the demo product's folder: the four programs under the names an installer expects and
# some data files. Run with cmake -P and
#   -DPRODUCT=<folder> -DCLIENT=<exe> -DSERVER=<exe> -DJAVAW=<exe> -DUNINSTALL=<exe>
# The data is made here, the same bytes every time, so no binary is committed.
file(REMOVE_RECURSE "${PRODUCT}")
file(MAKE_DIRECTORY "${PRODUCT}/jre7/bin" "${PRODUCT}/jars" "${PRODUCT}/数据" "${PRODUCT}/jre7/lib")
file(COPY_FILE "${CLIENT}" "${PRODUCT}/收银系统.exe")
file(COPY_FILE "${SERVER}" "${PRODUCT}/收银系统服务器.exe")
file(COPY_FILE "${JAVAW}" "${PRODUCT}/jre7/bin/javaw.exe")
file(COPY_FILE "${UNINSTALL}" "${PRODUCT}/Uninstall.exe")

# Stand-ins of the jars: the server's archive (left out on a secondary point) and the client's.
string(REPEAT "PK-demo RkServer class data 0123456789 " 6000 server_jar)
file(WRITE "${PRODUCT}/jars/RkServer_1.0.jar" "${server_jar}")
string(REPEAT "PK-demo client class data abcdefghij " 4000 client_jar)
file(WRITE "${PRODUCT}/jars/RkClient_1.0.jar" "${client_jar}")
string(REPEAT "demo runtime library " 3000 runtime)
file(WRITE "${PRODUCT}/jre7/lib/rt.jar" "${runtime}")

# A day's journal of the till.
set(journal "")
foreach(i RANGE 1 400)
  math(EXPR amount "${i} * 37 % 1000")
  string(APPEND journal "${i} 今日营业额 ${amount}.50\r\n")
endforeach()
file(WRITE "${PRODUCT}/数据/journal.txt" "${journal}")
file(WRITE "${PRODUCT}/数据/说明.txt" "收银系统演示数据\r\n")
