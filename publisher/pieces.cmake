# The publisher's pure pieces: field splitter and quote block composition.
add_library(publisher_pieces STATIC field_splitter.cpp quote_block.cpp)
target_link_libraries(publisher_pieces PUBLIC common calendar)

pithy_unit_test(publisher_pieces_test field_splitter_test.cpp quote_block_test.cpp)
target_link_libraries(publisher_pieces_test PRIVATE publisher_pieces)
