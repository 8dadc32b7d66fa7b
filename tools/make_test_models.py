#!/usr/bin/env python3
"""Writes the small ONNX models the upscaler tests run, into the folder given as the argument.

Every model takes "image", float [1, 3, H, W], with H and W symbolic:
  x4.onnx        nearest-neighbour resize to [1, 3, 4H, 4W], output "upscaled";
  x2.onnx        the same at twice the size (a model the upscaler must refuse);
  clamp.onnx     x4, then the channels shifted by -0.5, +0.5, +0.5, so outputs reach
                 -0.5, 0.5 and 1.5 (the upscaler holds them to 0..1);
  wrongname.onnx x4 with its output named "output".
Runs with the system python3 and python3-onnx.
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 13


def model(path, factor, output="upscaled", bias=None):
    image = helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, "H", "W"])
    result = helper.make_tensor_value_info(output, TensorProto.FLOAT, [1, 3, "OH", "OW"])
    scales = numpy_helper.from_array(np.array([1, 1, factor, factor], dtype=np.float32), "scales")
    initializers = [scales]
    resized = output if bias is None else "resized"
    nodes = [helper.make_node("Resize", ["image", "", "scales"], [resized], mode="nearest")]
    if bias is not None:
        initializers.append(numpy_helper.from_array(np.array(bias, dtype=np.float32).reshape(1, 3, 1, 1), "bias"))
        nodes.append(helper.make_node("Add", [resized, "bias"], [output]))
    graph = helper.make_graph(nodes, os.path.basename(path), [image], [result], initializers)
    proto = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)], producer_name="quarvane-tests")
    proto.ir_version = 7
    onnx.checker.check_model(proto)
    onnx.save(proto, path)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_test_models.py FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    model(os.path.join(folder, "x4.onnx"), 4)
    model(os.path.join(folder, "x2.onnx"), 2)
    model(os.path.join(folder, "clamp.onnx"), 4, bias=[-0.5, 0.5, 0.5])
    model(os.path.join(folder, "wrongname.onnx"), 4, output="output")


if __name__ == "__main__":
    main()
