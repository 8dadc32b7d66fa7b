#!/usr/bin/env python3
"""Writes the small ONNX models the upscaler tests run, into the folder given as the argument.

Every model takes "image", float [1, 3, H, W], with H and W symbolic:
  x4.onnx        nearest-neighbour resize to [1, 3, 4H, 4W], output "upscaled";
  x2.onnx        the same at twice the size (a model the upscaler must refuse);
  clamp.onnx     x4, then the channels shifted by -0.5, +0.5, +0.5, so outputs reach
                 -0.5, 0.5 and 1.5 (the upscaler holds them to 0..1);
  wrongname.onnx x4 with its output named "output";
  u8out.onnx     x4 with its output of uint8 (values times 255), of the right shape;
  f16out.onnx    x4 with its output of float16, of the right shape;
  f16in.onnx     x4 taking "image" as float16 (the upscaler refuses all three).
Runs with the system python3 and python3-onnx.
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 13


def model(path, factor, output="upscaled", bias=None, input_type=TensorProto.FLOAT, output_type=TensorProto.FLOAT):
    image = helper.make_tensor_value_info("image", input_type, [1, 3, "H", "W"])
    result = helper.make_tensor_value_info(output, output_type, [1, 3, "OH", "OW"])
    scales = numpy_helper.from_array(np.array([1, 1, factor, factor], dtype=np.float32), "scales")
    initializers = [scales]
    nodes = []
    source = "image"
    if input_type != TensorProto.FLOAT:
        nodes.append(helper.make_node("Cast", ["image"], ["floats"], to=TensorProto.FLOAT))
        source = "floats"
    # Each step writes the next name; the last one writes the output.
    steps = []
    if bias is not None:
        initializers.append(numpy_helper.from_array(np.array(bias, dtype=np.float32).reshape(1, 3, 1, 1), "bias"))
        steps.append(("Add", ["bias"], {}))
    if output_type == TensorProto.UINT8:
        initializers.append(numpy_helper.from_array(np.array(255, dtype=np.float32), "full"))
        steps.append(("Mul", ["full"], {}))
    if output_type != TensorProto.FLOAT:
        steps.append(("Cast", [], {"to": output_type}))
    resized = output if not steps else "resized"
    nodes.append(helper.make_node("Resize", [source, "", "scales"], [resized], mode="nearest"))
    for i, (op, operands, attributes) in enumerate(steps):
        target = output if i == len(steps) - 1 else "step%d" % i
        nodes.append(helper.make_node(op, [resized] + operands, [target], **attributes))
        resized = target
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
    model(os.path.join(folder, "u8out.onnx"), 4, output_type=TensorProto.UINT8)
    model(os.path.join(folder, "f16out.onnx"), 4, output_type=TensorProto.FLOAT16)
    model(os.path.join(folder, "f16in.onnx"), 4, input_type=TensorProto.FLOAT16)


if __name__ == "__main__":
    main()
