# Twenty benches forwarding into one database server for a minute: an executable of its own, as
# it needs a MariaDB server and runs that long.
find_package(Qt6 REQUIRED COMPONENTS Sql)
add_executable(orvel-bench-server ${CMAKE_CURRENT_SOURCE_DIR}/bench_server.cpp)
target_link_libraries(orvel-bench-server PRIVATE benchmark::benchmark benchmark::benchmark_main
  zorbit_run_forwarder zorbit_server_database zorbit_run_database Qt6::Sql)
target_compile_definitions(orvel-bench-server PRIVATE ZORBIT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(orvel-bench-server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZORBIT_BIN_DIR})
