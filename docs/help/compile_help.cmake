# Compiles the help file: copies the pages into a staging folder, puts the
# editor screenshot (or, while there is none, the layout placeholder) in as
# images/editor.png, runs chmcmd there and copies the result to OUTPUT.
# Run with cmake -P and -DSOURCE= -DSTAGE= -DCHMCMD= -DOUTPUT= [-DSCREENSHOT=].
foreach(var SOURCE STAGE CHMCMD OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compile_help: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/images)
file(GLOB pages ${SOURCE}/*.html ${SOURCE}/*.css ${SOURCE}/*.hhp ${SOURCE}/*.hhc ${SOURCE}/*.hhk)
file(COPY ${pages} DESTINATION ${STAGE})
if(DEFINED SCREENSHOT AND EXISTS ${SCREENSHOT})
  configure_file(${SCREENSHOT} ${STAGE}/images/editor.png COPYONLY)
else()
  configure_file(${SOURCE}/images/editor-placeholder.png ${STAGE}/images/editor.png COPYONLY)
endif()

execute_process(COMMAND ${CHMCMD} CorvaneqvGate.hhp
  WORKING_DIRECTORY ${STAGE}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
file(WRITE ${STAGE}/chmcmd.log "${out}")
if(NOT rc EQUAL 0 OR NOT EXISTS ${STAGE}/CorvaneqvGate.chm)
  message(FATAL_ERROR "chmcmd failed (${rc}):\n${out}")
endif()
if(out MATCHES "Warning|Error")
  message(WARNING "chmcmd reported problems:\n${out}")
endif()
get_filename_component(outdir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${outdir})
configure_file(${STAGE}/CorvaneqvGate.chm ${OUTPUT} COPYONLY)
